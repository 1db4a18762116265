// Stream compression: round trips in 2048-byte steps, draining, corrupt input, failed sends.
#include "XmppTestUtil.h"
#include "Compression.h"
#include <zlib.h>
#include <random>

namespace
{
// Collects the bytes that Write passes to its send callback, so a test can hand the same bytes to
// a reader.
struct Sink
{
    std::string bytes;
    int calls = 0;
    // Zero-based number of the call that fails; calls counts up from 0, so -1 matches none.
    int failAt = -1;
    static int Send(void* c, const char* data, int length)
    {
        Sink* s = static_cast<Sink*>(c);
        // The counter moves on even when the call fails, so later calls succeed again. The failing
        // call reports one byte too few and stores nothing.
        if (s->calls++ == s->failAt)
            return length - 1;
        s->bytes.append(data, static_cast<size_t>(length));
        return length;
    }
};

// Inflates everything through the block interface the account uses.
std::string InflateAll(CStreamCompression& z, const std::string& wire, int outStep, int* error)
{
    std::string out;
    size_t at = 0;
    std::vector<char> area(static_cast<size_t>(outStep));
    *error = 0;
    // The normal end is the break below, once input is wanted and the wire is used up; the guard
    // keeps a decoder that makes no progress from hanging the test.
    for (int guard = 0; guard < 100000; ++guard)
    {
        if (z.InputPending())
        {
            if (at >= wire.size())
                break;
            int n = static_cast<int>(std::min(wire.size() - at, static_cast<size_t>(CStreamCompression::kBlock)));
            memcpy(z.InputBlock(), wire.data() + at, static_cast<size_t>(n));
            at += static_cast<size_t>(n);
            z.SetInput(n);
        }
        // With a small outStep one input block takes several rounds: InputPending stays false
        // until the block is drained.
        int got = z.Inflate(area.data(), outStep);
        if (got < 0)
        {
            *error = 1;
            break;
        }
        out.append(area.data(), static_cast<size_t>(got));
    }
    return out;
}

TEST(Compression, RoundTripTable)
{
    // The fixed seed gives the same noise on each run.
    std::mt19937 rng(3);
    std::string noise;
    for (int i = 0; i < 20000; ++i)
        noise += static_cast<char>(rng());
    struct
    {
        const char* what;
        std::string text;
        int outStep;
        // A lower bound: 20000 bytes of noise fill nine whole 2048-byte steps (18432) and part of
        // a tenth.
        int minSends;
    } rows[] = {
        {"a keep-alive space", " ", 2048, 1},
        {"a stanza", "<presence><status>here</status></presence>", 2048, 1},
        {"incompressible data over 2048 bytes takes several sends", noise, 2048, 9},
        {"output smaller than the data drains in a loop", std::string(100000, 'a') + noise, 100, 1},
    };
    for (auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        CStreamCompression writer, reader;
        ASSERT_TRUE(writer.Start());
        ASSERT_TRUE(reader.Start());
        Sink sink;
        ASSERT_TRUE(writer.Write(r.text.data(), static_cast<int>(r.text.size()), Sink::Send, &sink));
        EXPECT_GE(sink.calls, r.minSends);
        // The sync flush makes each write complete on its own.
        int error = 0;
        EXPECT_EQ(r.text, InflateAll(reader, sink.bytes, r.outStep, &error));
        EXPECT_EQ(0, error);
    }
}

TEST(Compression, CorruptInputIsAnError)
{
    CStreamCompression writer, reader;
    ASSERT_TRUE(writer.Start());
    ASSERT_TRUE(reader.Start());
    Sink sink;
    std::string text = "<message><body>hello</body></message>";
    ASSERT_TRUE(writer.Write(text.data(), static_cast<int>(text.size()), Sink::Send, &sink));
    std::string bad = sink.bytes;
    // The low four bits of the first zlib byte name the method and must be 8; 0xFF makes them 15.
    bad[0] = static_cast<char>(0xFF); // not a zlib header
    int error = 0;
    InflateAll(reader, bad, 2048, &error);
    EXPECT_EQ(1, error);
}

TEST(Compression, ShortSendFailsTheWrite)
{
    CStreamCompression writer;
    ASSERT_TRUE(writer.Start());
    Sink sink;
    sink.failAt = 0;
    EXPECT_FALSE(writer.Write("abc", 3, Sink::Send, &sink));
    // Never started, so Write must fail by itself: the sink's failing call 0 is already used up
    // and would not cause it.
    CStreamCompression idle;
    EXPECT_FALSE(idle.Write("abc", 3, Sink::Send, &sink));
}
}
