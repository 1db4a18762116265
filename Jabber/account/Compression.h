// Stream compression: the zlib deflater and inflater of one connection.
#pragma once
#include <stdint.h>

struct z_stream_s;

class CStreamCompression
{
public:
    static const int kBlock = 2048;
    typedef int (*SendFn)(void* context, const char* data, int length);

    CStreamCompression();
    ~CStreamCompression();

    // Level 9 deflater, then the inflater; false (and nothing held) when either fails.
    bool Start();
    void End();
    bool Started() const { return m_started; }

    // Deflates with a sync flush and sends in steps of kBlock bytes; false on a zlib error or
    // when a send does not take every byte.
    bool Write(const char* data, int length, SendFn send, void* context);

    // True when the inflater has used up its input: the socket must be read next.
    bool InputPending() const { return m_inputPending; }
    // The compressed input block (kBlock bytes) for the socket read.
    unsigned char* InputBlock() { return m_pInput; }
    void SetInput(int count);
    // Inflates into out; the bytes produced, or -1 on a zlib error (corrupt stream).
    int Inflate(char* out, int capacity);

private:
    CStreamCompression(const CStreamCompression&) = delete;
    CStreamCompression& operator=(const CStreamCompression&) = delete;
    z_stream_s* m_pDeflate;
    z_stream_s* m_pInflate;
    unsigned char* m_pInput;
    bool m_started;
    bool m_inputPending;
    bool m_ended; // the peer ended its zlib stream: nothing more may come
};
