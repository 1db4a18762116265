// zlib's stream interface, both directions of one connection.
#include "Compression.h"
#include <zlib.h>
#include <string.h>

// Allocates both zlib structs and the input block for the object's whole life, while zlib's inner
// state exists between Start and End. A reader fills InputBlock, passes the count to SetInput and
// calls Inflate until InputPending is true.
CStreamCompression::CStreamCompression()
    : m_pDeflate(new z_stream()), m_pInflate(new z_stream()), m_pInput(new unsigned char[kBlock]), m_started(false),
      m_inputPending(false), m_ended(false)
{
}

CStreamCompression::~CStreamCompression()
{
    // Must come first, as zlib frees its inner state through the structs deleted below.
    End();
    delete m_pDeflate;
    delete m_pInflate;
    delete[] m_pInput;
}

bool CStreamCompression::Start()
{
    End();
    // Null allocator fields make zlib use its default allocator.
    memset(m_pDeflate, 0, sizeof(z_stream));
    memset(m_pInflate, 0, sizeof(z_stream));
    if (deflateInit(m_pDeflate, 9) != Z_OK)
        return false;
    if (inflateInit(m_pInflate) != Z_OK)
    {
        // m_started is still false, so End would not release the deflater.
        deflateEnd(m_pDeflate);
        return false;
    }
    m_started = true;
    m_inputPending = true;
    m_ended = false;
    return true;
}

void CStreamCompression::End()
{
    if (!m_started)
        return;
    deflateEnd(m_pDeflate);
    inflateEnd(m_pInflate);
    m_started = false;
    m_inputPending = false;
}

bool CStreamCompression::Write(const char* data, int length, SendFn send, void* context)
{
    if (!m_started)
        return false;
    m_pDeflate->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_pDeflate->avail_in = static_cast<uInt>(length);
    unsigned char out[kBlock];
    for (;;)
    {
        m_pDeflate->next_out = out;
        m_pDeflate->avail_out = kBlock;
        int rc = deflate(m_pDeflate, Z_SYNC_FLUSH);
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            return false;
        int produced = kBlock - static_cast<int>(m_pDeflate->avail_out);
        // A short send counts as failure.
        if (produced > 0 && send(context, reinterpret_cast<char*>(out), produced) != produced)
            return false;
        // A full block may hide more output: 5000 bytes leave as 2048, 2048 and 904. If the output
        // ends exactly on a block, the next round yields Z_BUF_ERROR and nothing to send, which is
        // success.
        if (m_pDeflate->avail_out != 0)
            return true;
    }
}

void CStreamCompression::SetInput(int count)
{
    m_pInflate->next_in = m_pInput;
    m_pInflate->avail_in = static_cast<uInt>(count);
    // A count of 0 keeps asking for the socket.
    m_inputPending = count <= 0;
}

int CStreamCompression::Inflate(char* out, int capacity)
{
    // After the peer's stream end the answer is 0, not an error.
    if (!m_started || m_ended || capacity <= 0)
        return m_ended ? 0 : -1;
    m_pInflate->next_out = reinterpret_cast<Bytef*>(out);
    m_pInflate->avail_out = static_cast<uInt>(capacity);
    int rc = inflate(m_pInflate, Z_NO_FLUSH);
    int produced = capacity - static_cast<int>(m_pInflate->avail_out);
    if (rc == Z_STREAM_END)
        m_ended = true;
    else if (rc == Z_BUF_ERROR && produced == 0)
    {
        m_inputPending = true; // nothing in, nothing out: the socket comes next
        return 0;
    }
    else if (rc != Z_OK)
        return -1;
    // Output space left over means the input is used up; a full area may hide more output.
    m_inputPending = m_pInflate->avail_out != 0;
    return produced;
}
