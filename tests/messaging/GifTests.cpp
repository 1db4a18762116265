// The GIF decoder against ImageMagick's reading of the same files, and against hand-made
// and damaged streams.
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "GifDecoder.h"
#include "GifTestUtil.h"
#include "TempFolder.h"
#include "ZavFile.h"

using namespace GifTools;

namespace
{

// The numbers the decoder reported, in order. It is global because the hook is a plain function
// without a context.
std::vector<int> g_diagnostics;
void Collect(int line)
{
    g_diagnostics.push_back(line);
}

std::wstring FixtureFolder()
{
    // The empty wide literal makes the narrow macro text beside it wide when the compiler joins
    // the two.
    return L"" ZAV_GIF_FIXTURES;
}

// A file that can't be opened gives an empty vector, just as an empty file does, so callers check
// for emptiness where it matters.
std::vector<uint8_t> ReadAll(const std::wstring& path)
{
    std::vector<uint8_t> out;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return out;
    LARGE_INTEGER size;
    GetFileSizeEx(f, &size);
    out.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!out.empty())
        ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
    CloseHandle(f);
    // Keeps what was really read: a failed read leaves an empty result instead of a run of zeros.
    out.resize(got);
    return out;
}

// Bare file names without the folder, in the order the file system lists them; empty when nothing
// matches.
std::vector<std::wstring> Fixtures()
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((FixtureFolder() + L"\\*.gif").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Cuts each character to a byte, which is good enough for the failure messages it serves.
std::string Narrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

// What ImageMagick found for one frame. The pixels are four bytes each, red, green, blue and
// alpha, without row padding.
struct Reference
{
    int width, height, left, top, delay, disposal;
    std::vector<uint8_t> rgba;
};

std::vector<Reference> ReadReference(const std::wstring& gif)
{
    // Drops ".gif" from the name: "a.gif" leads to "a.txt" with six numbers per frame, and to
    // "a.0.rgba", "a.1.rgba" and so on for the pixels.
    std::wstring base = FixtureFolder() + L"\\" + gif.substr(0, gif.size() - 4);
    std::vector<Reference> frames;
    std::vector<uint8_t> text = ReadAll(base + L".txt");
    std::istringstream lines(std::string(text.begin(), text.end()));
    Reference r;
    while (lines >> r.width >> r.height >> r.left >> r.top >> r.delay >> r.disposal)
    {
        // The number of frames collected so far is the index of the current one, so the pixels are
        // read before the push.
        r.rgba = ReadAll(base + L"." + std::to_wstring(frames.size()) + L".rgba");
        frames.push_back(r);
    }
    return frames;
}

RGBQUAD PixelColor(GifFrame& f, int x, int y)
{
    return f.Palette()[f.m_pPixels[y * f.m_nStride + x]];
}

// Collects diagnostics for each test separately. The hook is process-wide, so it is taken out
// again after the test.
class GifTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_diagnostics.clear();
        SetGifDiagnosticHook(&Collect);
    }
    void TearDown() override { SetGifDiagnosticHook(nullptr); }
};

TEST_F(GifTest, EveryFixtureGivesImageMagicksPixels)
{
    std::vector<std::wstring> names = Fixtures();
    // Without a lower bound, a missing fixture folder would give no names and the test would pass
    // without comparing anything.
    ASSERT_GE(names.size(), 40u) << "fixtures and the default pack's images";
    for (const std::wstring& name : names)
    {
        std::vector<Reference> reference = ReadReference(name);
        ASSERT_FALSE(reference.empty()) << Narrow(name);
        GifImage image;
        ASSERT_EQ(static_cast<int>(reference.size()), LoadGifW(image, (FixtureFolder() + L"\\" + name).c_str()))
            << Narrow(name);
        for (size_t i = 0; i < reference.size(); ++i)
        {
            const Reference& r = reference[i];
            GifFrame& f = *image.m_frames[static_cast<int>(i)];
            std::string where = Narrow(name) + " frame " + std::to_string(i);
            ASSERT_EQ(r.width, static_cast<int>(f.m_nWidth)) << where;
            ASSERT_EQ(r.height, static_cast<int>(f.m_nHeight)) << where;
            EXPECT_EQ(r.left, f.m_nLeft) << where;
            EXPECT_EQ(r.top, f.m_nTop) << where;
            EXPECT_EQ(static_cast<unsigned int>(r.delay), f.m_nDelay) << where;
            EXPECT_EQ(r.disposal, f.m_nDisposal) << where;
            // Checked before the pixel loop, which indexes the reference without a range check of
            // its own.
            ASSERT_EQ(static_cast<size_t>(r.width * r.height * 4), r.rgba.size()) << where;
            int wrong = 0;
            // Stops after three wrong pixels in a frame, so one bad decode doesn't flood the log.
            for (int y = 0; y < r.height && wrong < 3; ++y)
                for (int x = 0; x < r.width && wrong < 3; ++x)
                {
                    const uint8_t* px = &r.rgba[(y * r.width + x) * 4];
                    int index = f.m_pPixels[y * f.m_nStride + x];
                    // Frames without transparency have -1 here, which no pixel index equals.
                    bool transparent = index == f.m_nTransparent;
                    RGBQUAD c = PixelColor(f, x, y);
                    // For a transparent pixel only the alpha is compared, since the decoder puts a
                    // key colour of its own into that palette entry. An opaque one needs alpha 255
                    // and the exact colour.
                    bool same = transparent ? px[3] == 0
                                            : (px[3] == 255 && px[0] == c.rgbRed && px[1] == c.rgbGreen &&
                                               px[2] == c.rgbBlue);
                    if (!same)
                    {
                        ++wrong;
                        ADD_FAILURE() << where << " pixel " << x << "," << y;
                    }
                }
        }
    }
}

TEST_F(GifTest, BitmapHeaderDescribesTheFrame)
{
    GifImage image;
    ASSERT_EQ(1, LoadGifW(image, (FixtureFolder() + L"\\one_bit.gif").c_str()));
    GifFrame& f = *image.m_frames[0];
    // The source depth is kept as 1, while the bitmap itself uses 8 bits per pixel, one index byte
    // each.
    EXPECT_EQ(1, f.m_nBitsPerPixel);
    EXPECT_EQ(8, f.m_nStride);
    const BITMAPINFOHEADER& h = f.m_bitmapInfo.header;
    EXPECT_EQ(40u, h.biSize);
    EXPECT_EQ(8, h.biWidth);
    // A negative height marks a top-down bitmap, which matches the way these tests index rows from
    // the top.
    EXPECT_EQ(-8, h.biHeight);
    EXPECT_EQ(8, h.biBitCount);
    EXPECT_EQ(11811, h.biXPelsPerMeter);
    EXPECT_EQ(0u, h.biClrUsed);
    // A biClrUsed of 0 means the full 256 entries at this depth, so those beyond the file's two
    // colours must be zero and not leftovers.
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(0u, *reinterpret_cast<const DWORD*>(&f.Palette()[i])) << i;
}

TEST_F(GifTest, WidePathsOpen)
{
    // Folder and file both have Cyrillic names, so a path narrowed on its way to the file system
    // could fail to open.
    ZavTest::CTempFolder folder(std::wstring(reinterpret_cast<const wchar_t*>(GetAppDir().Data())) + L"Смайлы");
    std::wstring path = folder / L"улыбка.gif";
    ASSERT_TRUE(CopyFileW((FixtureFolder() + L"\\transparent.gif").c_str(), path.c_str(), FALSE));
    GifImage image;
    EXPECT_EQ(1, LoadGifW(image, path.c_str()));
    EXPECT_EQ(0, LoadGifW(image, (folder / L"missing.gif").c_str()));
    // The one entry belongs to the missing file; the successful load before it reported nothing.
    EXPECT_EQ(std::vector<int>{106}, g_diagnostics);
}

// A repeatable pixel pattern with few plain runs: for 16 colours it starts 0, 7, 14, 5, 12, 4, 11.
// The colour count must not exceed 2^minimum of the later encoding, or pixels would collide with
// control codes.
std::vector<uint8_t> Ramp(int n, int colors)
{
    std::vector<uint8_t> p(n);
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>((i * 7 + i / 5) % colors);
    return p;
}

// A table in which the entries differ, so a wrong index shows as a wrong colour. Two bits give
// reds 0, 85, 170, 255, greens the other way round and blues 0, 37, 74, 111. At least one bit is
// needed, since the divisor is the entry count less one.
std::vector<uint8_t> Table(int bits)
{
    std::vector<uint8_t> t;
    for (int i = 0; i < (1 << bits); ++i)
    {
        t.push_back(static_cast<uint8_t>(i * 255 / ((1 << bits) - 1)));
        t.push_back(static_cast<uint8_t>(255 - i * 255 / ((1 << bits) - 1)));
        t.push_back(static_cast<uint8_t>(i * 37));
    }
    return t;
}

// A well-formed frame at the top left without a local table or control block; tests then change
// single fields. The caller supplies w * h pixels.
FrameSpec Frame(int w, int h, const std::vector<uint8_t>& pixels, int minimum)
{
    FrameSpec f;
    f.width = w;
    f.height = h;
    f.minimum = minimum;
    f.data = Lzw(pixels, minimum);
    return f;
}

// Reading one byte past the input faults at once. The buffer is gone when this returns, so the
// image has to own whatever the tests look at later.
int Decode(const std::vector<uint8_t>& bytes, GifImage& image)
{
    GuardedBuffer buffer(bytes);
    return LoadGifFromMemory(image, buffer.Data(), buffer.Size());
}

// Copies the visible part of each row and leaves out the stride's padding, so the result compares
// directly with the encoder's input.
std::vector<uint8_t> PixelsOf(GifFrame& f)
{
    std::vector<uint8_t> out;
    for (unsigned int y = 0; y < f.m_nHeight; ++y)
        out.insert(out.end(), f.m_pPixels + y * f.m_nStride, f.m_pPixels + y * f.m_nStride + f.m_nWidth);
    return out;
}

TEST_F(GifTest, HandMadeStreams)
{
    std::vector<uint8_t> pixels = Ramp(6 * 5, 16);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int frames;
        std::vector<int> diagnostics;
        std::vector<uint8_t> expected;   // the first frame's pixels, when given
    };
    FrameSpec good = Frame(6, 5, pixels, 4);
    FrameSpec noEnd = good;
    noEnd.data = Lzw(pixels, 4, false);
    FrameSpec noLeadingClear = good;
    noLeadingClear.data = Lzw(pixels, 4, true, 'c', false);
    std::vector<FrameSpec> minimums;
    // The data stays encoded for a minimum of 4 and only the byte in front of it changes, so the
    // refusal comes from that byte.
    for (int m : {0, 9, 12, 255})
    {
        FrameSpec f = good;
        f.minimum = m;
        minimums.push_back(f);
    }
    FrameSpec huge = good;
    // The data still covers just 30 pixels: the size alone has to get this frame dropped, before
    // memory is set aside for it.
    huge.width = huge.height = 65535;
    // After a clear, a code at or above the first free one has no string.
    BitWriter early;
    early.Put(16, 5);
    // 18 is the first free code at this minimum. It may normally be used one step early, but then
    // it repeats the previous string, and right after a clear there is none.
    early.Put(18, 5);
    FrameSpec badFirst = good;
    badFirst.data = early.Done();
    BitWriter above;
    above.Put(16, 5);
    above.Put(1, 5);
    // After the clear and the single code 1, the next free code is still 18, so 25 is beyond even
    // that early use.
    above.Put(25, 5);
    FrameSpec badLater = good;
    badLater.data = above.Done();
    FrameSpec indexPast = good;
    indexPast.gce = true;
    indexPast.gceFlags = 1;
    // The table has 16 entries, so index 200 can't match a pixel.
    indexPast.transparent = 200;

    // In this table a 319 goes with each dropped frame, and a 339 follows when no frame is left.
    // Cases that put a good frame behind a bad one show that decoding moves on to the next image,
    // so the expected pixels are then those of the second frame.
    Case cases[] = {
        {"plain", MakeGif(6, 5, 4, Table(4), {good}), 1, {}, pixels},
        {"GIF87a", MakeGif(6, 5, 4, Table(4), {good}, "GIF87a"), 1, {}, pixels},
        {"GI and anything", MakeGif(6, 5, 4, Table(4), {good}, "GIxyz!"), 1, {}, pixels},
        {"not GI", MakeGif(6, 5, 4, Table(4), {good}, "GXF89a"), 0, {112}, {}},
        {"no end code", MakeGif(6, 5, 4, Table(4), {noEnd}), 1, {}, pixels},
        {"first code not a clear", MakeGif(6, 5, 4, Table(4), {noLeadingClear}), 1, {}, pixels},
        {"minimum code 0", MakeGif(6, 5, 4, Table(4), {minimums[0]}), 0, {319, 339}, {}},
        {"minimum code 9", MakeGif(6, 5, 4, Table(4), {minimums[1]}), 0, {319, 339}, {}},
        {"minimum code 12", MakeGif(6, 5, 4, Table(4), {minimums[2]}), 0, {319, 339}, {}},
        {"minimum code 255", MakeGif(6, 5, 4, Table(4), {minimums[3]}), 0, {319, 339}, {}},
        {"screen 65535 x 65535", MakeGif(65535, 65535, 4, Table(4), {good}), 0, {339}, {}},
        {"frame 65535 x 65535", MakeGif(6, 5, 4, Table(4), {huge, good}), 1, {319}, pixels},
        {"code at next after a clear", MakeGif(6, 5, 4, Table(4), {badFirst, good}), 1, {319}, pixels},
        {"code above next", MakeGif(6, 5, 4, Table(4), {badLater, good}), 1, {319}, pixels},
        {"transparent index past the table", MakeGif(6, 5, 4, Table(4), {indexPast}), 1, {}, pixels},
        {"only a trailer", {'G', 'I', 'F', '8', '9', 'a', 6, 0, 5, 0, 0, 0, 0, 0x3B}, 0, {339}, {}},
        {"empty", {}, 0, {112}, {}},
    };
    for (const Case& c : cases)
    {
        // The fixture clears the list once per test, not per case, so it is emptied here.
        g_diagnostics.clear();
        GifImage image;
        ASSERT_EQ(c.frames, Decode(c.bytes, image)) << c.name;
        EXPECT_EQ(c.frames, image.m_nFrameCount) << c.name;
        EXPECT_EQ(c.diagnostics, g_diagnostics) << c.name;
        if (!c.expected.empty() && c.frames > 0)
        {
            EXPECT_EQ(c.expected, PixelsOf(*image.m_frames[0])) << c.name;
        }
    }
    GifImage image;
    Decode(MakeGif(6, 5, 4, Table(4), {indexPast}), image);
    // An unusable transparent index is reported as -1, the same as no transparency, and the frame
    // is drawn opaque.
    EXPECT_EQ(-1, image.m_frames[0]->m_nTransparent);
}

TEST_F(GifTest, NoGlobalTableGivesTheGreyRamp)
{
    // The flags' size bits say two entries: (0, 0, 0) and (1, 1, 1).
    std::vector<uint8_t> pixels = Ramp(4 * 4, 2);
    GifImage image;
    // With 0 global bits the flags byte is 0, whose size bits still read as 2^(0+1) = 2 entries.
    // Grey level and index are equal in this ramp, so the colours below compare directly with the
    // pixels.
    ASSERT_EQ(1, Decode(MakeGif(4, 4, 0, {}, {Frame(4, 4, pixels, 2)}), image));
    GifFrame& f = *image.m_frames[0];
    for (int i = 0; i < 16; ++i)
    {
        RGBQUAD c = PixelColor(f, i % 4, i / 4);
        EXPECT_EQ(pixels[i], c.rgbRed) << i;
        EXPECT_EQ(pixels[i], c.rgbBlue) << i;
    }
}

TEST_F(GifTest, FullTableDefersTheClear)
{
    // Enough varied pixels to fill the 4,096 entries several times over.
    std::vector<uint8_t> pixels(256 * 200);
    unsigned int seed = 99;
    // Fixed seed, so a failure repeats. The top byte is taken because the low bits of such a
    // generator follow short cycles.
    for (uint8_t& p : pixels)
        p = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    // With 'c' the decoder must start its table afresh in the middle of the data. With 'd' it must
    // stop adding entries at 4096 and keep reading 12-bit codes against the table it has.
    for (char mode : {'c', 'd'})
    {
        FrameSpec f;
        f.width = 256;
        f.height = 200;
        f.minimum = 8;
        f.data = Lzw(pixels, 8, true, mode);
        GifImage image;
        ASSERT_EQ(1, Decode(MakeGif(256, 200, 8, Table(8), {f}), image)) << mode;
        EXPECT_EQ(pixels, PixelsOf(*image.m_frames[0])) << mode;
    }
}

TEST_F(GifTest, AShortStreamKeepsWhatItDecoded)
{
    std::vector<uint8_t> pixels = Ramp(8 * 8, 16);
    for (int transparent : {-1, 3})
    {
        FrameSpec f = Frame(8, 8, pixels, 4);
        // Cuts the LZW bytes before MakeGif wraps them, so the sub-blocks, terminator and trailer
        // stay well formed and only the code stream ends early, without its end code.
        f.data.resize(f.data.size() / 2);
        if (transparent >= 0)
        {
            f.gce = true;
            f.gceFlags = 1;
            f.transparent = transparent;
        }
        GifImage image;
        ASSERT_EQ(1, Decode(MakeGif(8, 8, 4, Table(4), {f}), image)) << transparent;
        std::vector<uint8_t> got = PixelsOf(*image.m_frames[0]);
        // Counts the leading pixels that match: more than the first row must survive, but not the
        // whole frame.
        size_t same = 0;
        while (same < got.size() && got[same] == pixels[same])
            ++same;
        EXPECT_GT(same, 8u) << transparent;
        EXPECT_LT(same, pixels.size()) << transparent;
        // Pixels the stream didn't reach get the transparent index if there is one, here 3, and
        // otherwise 0.
        EXPECT_EQ(transparent >= 0 ? 3 : 0, got.back()) << "the rest";
    }
}

TEST_F(GifTest, GraphicControlIsASubBlockChain)
{
    std::vector<uint8_t> pixels = Ramp(6 * 5, 16);
    std::vector<uint8_t> bytes = MakeGif(6, 5, 4, Table(4), {Frame(6, 5, pixels, 4)});
    // A six-byte control block and one more sub-block in front of the image.
    const uint8_t gce[] = {0x21, 0xF9, 6, 0x09, 25, 0, 2, 0xAA, 0xBB, 3, 1, 2, 3, 0};
    // 13 header bytes and 16 * 3 table bytes come before the image, so the block lands right in
    // front of it. The decoder has to step over 0xAA, 0xBB and the extra sub-block by their
    // lengths; assuming a block size of four would lose its place.
    bytes.insert(bytes.begin() + 13 + 48, gce, gce + sizeof(gce));
    GifImage image;
    ASSERT_EQ(1, Decode(bytes, image));
    GifFrame& f = *image.m_frames[0];
    // 25 hundredths of a second are 250 ms. Flags 0x09 hold the transparency bit and, shifted
    // right by two, disposal 2.
    EXPECT_EQ(250u, f.m_nDelay);
    EXPECT_EQ(2, f.m_nDisposal);
    EXPECT_EQ(2, f.m_nTransparent);
    EXPECT_EQ(pixels, PixelsOf(f));
}

TEST_F(GifTest, KeyColourAvoidsThePalette)
{
    // Black taken: the transparent entry becomes blue 16 (blue changes fastest).
    std::vector<uint8_t> table = {0, 0, 0, 255, 255, 255, 9, 9, 9, 0, 0, 20};
    FrameSpec f = Frame(2, 2, {0, 1, 2, 3}, 2);
    f.gce = true;
    f.gceFlags = 1;
    f.transparent = 2;
    GifImage image;
    ASSERT_EQ(1, Decode(MakeGif(2, 2, 2, table, {f}), image));
    // Entry 2 was (9, 9, 9) in the file; being transparent, it is replaced by a colour meant to
    // stand apart from the other entries. Blue 20 lies between the candidates 16 and 32 and rules
    // out the lower one.
    RGBQUAD key = image.m_frames[0]->Palette()[2];
    EXPECT_EQ(32, key.rgbBlue) << "blue 16 is taken by (0, 0, 20)";
    EXPECT_EQ(0, key.rgbGreen);
    EXPECT_EQ(0, key.rgbRed);
}

TEST_F(GifTest, FrameAndAreaCaps)
{
    std::vector<FrameSpec> many(300, Frame(1, 1, {1}, 2));
    GifImage image;
    // 300 frames against a limit of 256 leave 44 to drop.
    EXPECT_EQ(256, Decode(MakeGif(1, 1, 2, Table(2), many), image));
    EXPECT_EQ(44u, g_diagnostics.size() - 0) << "one 319 per dropped frame";

    g_diagnostics.clear();
    std::vector<FrameSpec> big(6, Frame(4, 4, Ramp(16, 4), 2));
    // Each frame is charged for the screen, 1024 * 1024 = 1048576 pixels, although it covers only
    // 4 x 4 itself. Four of them reach 4194304, so the fifth and sixth are dropped.
    EXPECT_EQ(4, Decode(MakeGif(1024, 1024, 2, Table(2), big), image)) << "4 M pixels";
    EXPECT_EQ((std::vector<int>{319, 319}), g_diagnostics);
    g_diagnostics.clear();
    // 1025 x 10 is a small area, so it is the side that is refused here; the 1024 above was
    // accepted.
    EXPECT_EQ(0, Decode(MakeGif(1025, 10, 2, Table(2), big), image));

    // Frames larger than a tiny screen: their own pixels count too.
    g_diagnostics.clear();
    // The reverse of the case above: a screen of one pixel must not let large frames in cheaply,
    // so the same four fit.
    std::vector<FrameSpec> large(6, Frame(1024, 1024, std::vector<uint8_t>(1024 * 1024, 1), 2));
    EXPECT_EQ(4, Decode(MakeGif(1, 1, 2, Table(2), large), image));
    EXPECT_EQ((std::vector<int>{319, 319}), g_diagnostics);
}

TEST_F(GifTest, EveryTruncationAndSeededMutations)
{
    int files = 0;
    for (const std::wstring& name : Fixtures())
    {
        if (name.find(L"big_") == 0)
            continue;
        std::vector<uint8_t> bytes = ReadAll(FixtureFolder() + L"\\" + name);
        ASSERT_FALSE(bytes.empty());
        GifImage whole;
        int frames = Decode(bytes, whole);
        for (size_t cut = 0; cut < bytes.size(); ++cut)
        {
            GifImage image;
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
            // A prefix holds no more images than the whole file, so the full count is an upper
            // limit. The stricter check is Decode's guard page, which turns a read past the cut
            // into a crash.
            EXPECT_LE(Decode(part, image), frames) << Narrow(name) << " " << cut;
        }
        // Differs per file but not per run, as long as the files are listed in the same order.
        unsigned int seed = 7 + files;
        for (int round = 0; round < 150; ++round)
        {
            std::vector<uint8_t> mutated = bytes;
            // One to six bytes are overwritten per round. Position and new value come from
            // different bits of the seed, and a byte may happen to get its old value again.
            int flips = 1 + (seed = seed * 1103515245u + 12345u) % 6;
            for (int k = 0; k < flips; ++k)
            {
                seed = seed * 1103515245u + 12345u;
                mutated[(seed >> 8) % mutated.size()] = static_cast<uint8_t>(seed >> 20);
            }
            GifImage image;
            int got = Decode(mutated, image);
            EXPECT_LE(got, kGifMaxFrames) << Narrow(name) << " " << round;
            // A damaged file may still yield frames, and each of those must respect the side
            // limit.
            for (int i = 0; i < image.m_nFrameCount; ++i)
                EXPECT_LE(image.m_frames[i]->m_nWidth, kGifMaxSide);
        }
        ++files;
    }
    // Counts the files really tried, so an empty folder or too many skipped names can't pass as
    // success.
    EXPECT_GE(files, 30);
}

// Calls the LZW decoder directly, without a GIF around it. Interlacing takes rows 0, 8 and so on,
// then from 4, from 2 and from 1. With three rows the pass from 4 is empty and has to be skipped,
// so the stream's rows land on 0, 2 and 1.
TEST(GifLzw, InterlacedHeightThreeFillsRowsZeroTwoOne)
{
    std::vector<uint8_t> stream = Lzw({1, 1, 2, 2, 3, 3}, 2);
    std::vector<uint8_t> padded = stream;
    // Rows are two pixels wide but four bytes apart. The two spare bytes start as zero and must
    // remain so, which the comparison of all 12 bytes checks.
    uint8_t pixels[3 * 4] = {};
    ASSERT_GT(Gif::DecodeLzw(padded.data(), padded.size(), pixels, 2, 4, 2, 3, true), 0u);
    const uint8_t expected[12] = {1, 1, 0, 0, 3, 3, 0, 0, 2, 2, 0, 0};
    EXPECT_EQ(0, memcmp(expected, pixels, 12));
}

} // namespace
