// The smiley pack loader on real pack folders, and rendering and animation on real windows
// under Xvfb, read back with GetDIBits.
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "SmileyPack.h"
#include "SmileyWidget.h"
#include "GifDecoder.h"
#include "GifTestUtil.h"
#include "HIDPI.h"
#include "TempFolder.h"
#include "ZavFile.h"

using namespace GifTools;

namespace
{

// Passes the length along, so the copy does not depend on a terminator or stop at a zero
// character.
std::wstring W(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength());
}

std::wstring AppDir()
{
    return W(GetAppDir());
}

std::wstring FixtureFolder()
{
    return L"" ZAV_GIF_FIXTURES;
}

// Takes the bytes as they are, so zero bytes and code page text reach the disk unchanged.
// CREATE_ALWAYS lets a test replace a file it wrote earlier.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
}

void WriteGif(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Runs the message loop until the condition holds or the time is up. The condition is tried before
// the clock, and once more at the time limit, so a change made by the last messages still counts.
bool PumpUntil(const std::function<bool()>& done, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!done())
    {
        if (GetTickCount() - start > ms)
            return done();
        // Wakes for a message or after 5 ms, so a condition that changes without any message is
        // noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Pump();
    }
    return true;
}

// Notes the pack's callback, which arrives on another thread than the test's. The plain pointer is
// written before the atomic count goes up, so read it after the count has been seen to change.
class CRecorder : public MSmileyPackObserver
{
public:
    void OnSmiliesLoaded(CSmileyPack* pack) override
    {
        m_pack = pack;
        m_thread = GetCurrentThreadId();
        ++m_calls;
    }
    std::atomic<int> m_calls{0};
    std::atomic<DWORD> m_thread{0};
    CSmileyPack* m_pack = nullptr;
};

// Sleeps without pumping messages, so it suits a loader that needs nothing from this thread. Done
// is not the same as loaded: a pack with no code list finishes as well, and IsLoaded tells the two
// apart.
bool WaitDone(CSmileyPack& pack)
{
    DWORD start = GetTickCount();
    while (!pack.IsLoaderDone() && GetTickCount() - start < 10000)
        Sleep(5);
    return pack.IsLoaderDone();
}

// A small animated GIF of one colour per frame, each a full 4 x 4 picture.
std::vector<uint8_t> ColourGif(const std::vector<std::pair<int, int>>& frames)
{
    // Four RGB entries, which the first number of each pair indexes: 0 red, 1 green, 2 blue, 3
    // nearly white.
    std::vector<uint8_t> table = {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 250};
    std::vector<FrameSpec> specs;
    for (auto& f : frames)
    {
        FrameSpec s;
        s.width = s.height = 4;
        s.minimum = 2;
        s.data = Lzw(std::vector<uint8_t>(16, static_cast<uint8_t>(f.first)), 2);
        s.gce = true;
        // Callers give milliseconds while GIF counts hundredths of a second, so 250 is stored as
        // 25 and anything under 10 becomes 0.
        s.delay = f.second / 10;
        // Disposal method 2 sits in bits 2 to 4, and the transparency bit stays clear. Each frame
        // covers the full picture, so nothing of the one before can show.
        s.gceFlags = 2 << 2;
        specs.push_back(s);
    }
    return MakeGif(4, 4, 2, table, specs);
}

// A pack folder of its own, filled by the test.
class PackTest : public ::testing::Test
{
protected:
    PackTest() : m_folder(AppDir() + L"PackUnderTest") {}
    std::wstring Folder() { return m_folder.Path() + L"\\"; }
    // Gives each file a single frame whose colour goes round the first three table entries; the
    // pairing tests compare names, not pixels.
    void Gifs(const std::vector<std::wstring>& names)
    {
        for (size_t i = 0; i < names.size(); ++i)
            WriteGif(m_folder / names[i], ColourGif({{static_cast<int>(i % 3), 100}}));
    }
    void Define(const std::string& bytes) { WriteBytes(m_folder / L"_define.ini", bytes); }
    // Codes and file name of every smiley.
    std::vector<std::pair<std::vector<std::wstring>, std::wstring>> Load(CRecorder* recorder = nullptr)
    {
        // Stands in when the caller passes no recorder. It is declared before the pack and so is
        // destroyed after it, which keeps the observer valid for as long as the loader may call
        // it.
        CRecorder local;
        CSmileyPack pack(CZavString(Folder().c_str()), recorder ? recorder : &local, true);
        EXPECT_TRUE(WaitDone(pack));
        std::vector<std::pair<std::vector<std::wstring>, std::wstring>> out;
        for (int i = 0; i < pack.GetCount(); ++i)
        {
            CSmiley* s = pack.GetSmiley(i);
            std::vector<std::wstring> codes;
            for (int c = 0; c < s->GetCodes().GetCount(); ++c)
                codes.push_back(W(s->GetCodes()[c]));
            std::wstring file = W(s->GetFile());
            // Keeps what follows the last backslash. Without one, npos + 1 wraps to 0 and the
            // whole string stays.
            out.push_back({codes, file.substr(file.rfind(L'\\') + 1)});
        }
        return out;
    }
    ZavTest::CTempFolder m_folder;
};

typedef std::vector<std::pair<std::vector<std::wstring>, std::wstring>> Pairs;

// A line takes the next GIF in sorted order only if it holds at least one code. In the second case
// "a" is the first such line and gets 1.gif, the empty and ",," lines take nothing, and ",b," gets
// 2.gif. Lines or GIFs left over at the end are ignored.
TEST_F(PackTest, LinesPairWithTheSortedGifs)
{
    struct Case
    {
        const char* name;
        std::vector<std::wstring> gifs;
        // Raw bytes of the list, not text: the Cyrillic case is written in code page 1251, where
        // 0xD0 is the letter Р, and is expected back as Unicode.
        std::string define;
        Pairs expected;
    } cases[] = {
        {"two codes then a last line without LF", {L"1.gif", L"2.gif"}, "a,b\r\nc",
         {{{L"a", L"b"}, L"1.gif"}, {{L"c"}, L"2.gif"}}},
        {"blank and comma lines use no GIF", {L"1.gif", L"2.gif"}, "\r\na\n\n,,\n\r\n,b,\n",
         {{{L"a"}, L"1.gif"}, {{L"b"}, L"2.gif"}}},
        {"capitals sort first", {L"aa.gif", L"Ab.gif"}, "x\ny\n", {{{L"x"}, L"Ab.gif"}, {{L"y"}, L"aa.gif"}}},
        {"more lines than GIFs", {L"1.gif", L"2.gif", L"3.gif"}, "a\nb\nc\nd\ne\n",
         {{{L"a"}, L"1.gif"}, {{L"b"}, L"2.gif"}, {{L"c"}, L"3.gif"}}},
        {"more GIFs than lines", {L"1.gif", L"2.gif", L"3.gif"}, "a\n", {{{L"a"}, L"1.gif"}}},
        {"spaces belong to the code", {L"1.gif"}, " a , b\n", {{{L" a ", L" b"}, L"1.gif"}}},
        {"Cyrillic code", {L"1.gif"}, ":\xD0,*\xCF\xD0\xC8\xC2\xC5\xD2*\n", {{{L":Р", L"*ПРИВЕТ*"}, L"1.gif"}}},
        {"a zero byte ends a line", {L"1.gif", L"2.gif"}, std::string("a\0b", 3), {{{L"a"}, L"1.gif"}, {{L"b"}, L"2.gif"}}},
        {"a code over 64 bytes is dropped", {L"1.gif", L"2.gif"}, std::string(65, 'x') + ",ok\n" + std::string(64, 'y') + "\n",
         {{{L"ok"}, L"1.gif"}, {{std::wstring(64, L'y')}, L"2.gif"}}},
    };
    for (const Case& c : cases)
    {
        // Starts each case from an empty folder, since a GIF left by the case before would join
        // the sorted list and shift the pairs.
        ZavTest::RemoveTree(m_folder.Path());
        CreateDirectoryW(m_folder.Path().c_str(), nullptr);
        Gifs(c.gifs);
        Define(c.define);
        EXPECT_EQ(c.expected, Load()) << c.name;
    }
}

TEST_F(PackTest, AGifWithoutFramesIsLeftOutAndTheNextLineKeepsItsFile)
{
    Gifs({L"1.gif", L"3.gif"});
    WriteBytes(m_folder / L"2.gif", "GIF89a broken");
    Define("a\nb\nc\n");
    EXPECT_EQ((Pairs{{{L"a"}, L"1.gif"}, {{L"c"}, L"3.gif"}}), Load());
}

// Loading finishes in each of these cases, but the pack stays unloaded and empty and the observer
// hears nothing. A missing list and a list of zero bytes are separate cases, told apart by the
// define flag.
TEST_F(PackTest, NoCodeListOrNoGifNeverLoads)
{
    struct Case
    {
        const char* name;
        bool define, gif;
        std::string list;
    } cases[] = {{"no list", false, true, ""}, {"empty list", true, true, ""}, {"no GIF", true, false, "a\n"},
                 {"only blank lines", true, true, "\r\n,\n"}};
    for (const Case& c : cases)
    {
        ZavTest::RemoveTree(m_folder.Path());
        CreateDirectoryW(m_folder.Path().c_str(), nullptr);
        if (c.gif)
            Gifs({L"1.gif"});
        if (c.define)
            Define(c.list);
        // Declared before the pack, so that it is still there while the pack is being destroyed.
        CRecorder recorder;
        CSmileyPack pack(CZavString(Folder().c_str()), &recorder, true);
        ASSERT_TRUE(WaitDone(pack)) << c.name;
        EXPECT_FALSE(pack.IsLoaded()) << c.name;
        EXPECT_EQ(0, pack.GetCount()) << c.name;
        EXPECT_EQ(0, recorder.m_calls) << c.name;
    }
    CSmileyPack empty;
    EXPECT_FALSE(empty.IsLoaded());
    // An empty pack has no last smiley to fall back on, so the answer is null; with two loaded,
    // index 7 gives the second.
    EXPECT_EQ(nullptr, empty.GetSmiley(0));
}

TEST_F(PackTest, OneObserverCallOffTheGuiThread)
{
    Gifs({L"1.gif", L"2.gif"});
    Define("a\nb\n");
    CRecorder recorder;
    CSmileyPack pack(CZavString(Folder().c_str()), &recorder, true);
    ASSERT_TRUE(WaitDone(pack));
    EXPECT_TRUE(pack.IsLoaded());
    EXPECT_EQ(1, recorder.m_calls);
    EXPECT_EQ(&pack, recorder.m_pack);
    // The callback comes from the loader's own thread, so an observer that touches windows has to
    // pass the news on to the GUI thread itself.
    EXPECT_NE(GetCurrentThreadId(), recorder.m_thread.load());
    EXPECT_EQ(pack.GetSmiley(1), pack.GetSmiley(7)) << "past the end gives the last";
}

TEST_F(PackTest, DeletingWhileLoadingIsSafeAndTellsNoOne)
{
    std::vector<std::wstring> names;
    std::string list;
    for (int i = 0; i < 60; ++i)
    {
        // Counting from 100 keeps the names equally long, so sorting them as text gives the same
        // order as the numbers.
        names.push_back(L"s" + std::to_wstring(100 + i) + L".gif");
        list += "c" + std::to_string(i) + "\n";
    }
    // Sixty copies make the load long enough to interrupt. It has to outlast the longest delay
    // below, 20 ms, or the recorder would have been called before the pack is destroyed.
    for (const std::wstring& n : names)
        CopyFileW((FixtureFolder() + L"\\big_swirl.gif").c_str(), (m_folder / n).c_str(), FALSE);
    Define(list);
    // Wine counts no GDI objects (GetGuiResources gives 0); the frames' bitmaps are
    // checked one by one as well.
    DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // The delays catch the loader at different points, from hardly started to well into the files.
    for (int delayMs : {0, 1, 5, 20})
    {
        CRecorder recorder;
        {
            CSmileyPack pack(CZavString(Folder().c_str()), &recorder, true);
            Sleep(delayMs);
        }
        // The inner block has ended, so the pack is gone while the recorder still lives, and a
        // late call would have been counted.
        EXPECT_EQ(0, recorder.m_calls) << delayMs;
    }
    EXPECT_EQ(before, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    // The handles are collected while the pack lives and tested after it is destroyed.
    std::vector<HGDIOBJ> bitmaps;
    {
        CRecorder recorder;
        CSmileyPack pack(CZavString(Folder().c_str()), &recorder, true);
        ASSERT_TRUE(WaitDone(pack));
        EXPECT_EQ(60, pack.GetCount());
        for (int i = 0; i < pack.GetCount(); ++i)
            for (int f = 0; f < pack.GetSmiley(i)->GetFrameCount(); ++f)
                bitmaps.push_back(pack.GetSmiley(i)->GetFrame(f).m_hBitmap);
    }
    // Sixty smilies give sixty bitmaps, so the copied file must hold a single frame.
    ASSERT_EQ(60u, bitmaps.size());
    // GetObjectType gives 0 for a handle that no longer names an object.
    for (HGDIOBJ b : bitmaps)
        ASSERT_EQ(0u, GetObjectType(b)) << "every bitmap freed";
    EXPECT_EQ(before, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
}

TEST(DefaultPack, LoadsFromTheProgramFolder)
{
    CRecorder recorder;
    // With no third argument the string is a pack's name and not the path of a folder, as it is in
    // the tests above.
    CSmileyPack pack(CZavString(L"Zav PDA smilies"), &recorder);
    ASSERT_TRUE(WaitDone(pack));
    ASSERT_TRUE(pack.IsLoaded());
    ASSERT_GE(pack.GetCount(), 20);
    EXPECT_LE(pack.GetCount(), 30);
    std::map<std::wstring, int> codes;
    int animated = 0;
    for (int i = 0; i < pack.GetCount(); ++i)
    {
        CSmiley* s = pack.GetSmiley(i);
        EXPECT_EQ(19, s->GetWidth()) << i;
        EXPECT_EQ(19, s->GetHeight()) << i;
        if (s->GetFrameCount() >= 2)
            ++animated;
        EXPECT_LE(s->GetFrameCount(), 8) << i;
        for (int c = 0; c < s->GetCodes().GetCount(); ++c)
        {
            std::wstring code = W(s->GetCodes()[c]);
            // Looks before storing: a code listed twice, even by the same smiley, would otherwise
            // just overwrite its entry.
            EXPECT_EQ(0, codes.count(code)) << "duplicate code";
            codes[code] = i;
        }
    }
    // Integer division still demands more than half: of 21 smilies, 21 / 2 = 10, so at least 11
    // must have two frames or more.
    EXPECT_GT(animated, pack.GetCount() / 2);
    EXPECT_EQ(0, codes[L":-)"]);
    EXPECT_EQ(1u, codes.count(L":Р"));
    EXPECT_EQ(1u, codes.count(L"*ПРИВЕТ*"));
    bool withSpace = false;
    for (auto& c : codes)
    {
        // Codes keep their spaces when the list is read, and at least one code of this pack must
        // have one to exercise that.
        if (c.first.find(L' ') != std::wstring::npos)
            withSpace = true;
        // No code may turn ordinary text or a link into a smiley.
        for (const wchar_t* text : {L"http://example.org/", L"ftp://a.b", L"see 8) and 50%) here", L"a, b. (c)"})
            EXPECT_EQ(std::wstring::npos, std::wstring(text).find(c.first)) << "code in " << std::string(c.first.begin(), c.first.end());
    }
    EXPECT_TRUE(withSpace);
    // Messages are searched smiley by smiley in pack order: a code holding an earlier
    // smiley's code would never be found.
    for (auto& later : codes)
        for (auto& earlier : codes)
        {
            // Codes of the same smiley may contain one another, since either finds the same
            // picture. An earlier ":-)" would rule out a later ">:-)".
            if (earlier.second < later.second)
            {
                EXPECT_EQ(std::wstring::npos, later.first.find(earlier.first))
                    << std::string(later.first.begin(), later.first.end()) << " holds "
                    << std::string(earlier.first.begin(), earlier.first.end());
            }
        }
}

// ---- Rendering ----

std::vector<COLORREF> ReadBitmap(HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // The negative height asks for rows from the top down, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    // At 32 bits a pixel the rows need no padding, so width times height values are exactly
    // enough.
    std::vector<DWORD> raw(static_cast<size_t>(width) * height);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, height, raw.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    std::vector<COLORREF> out;
    // A DIB pixel holds red in its third byte and a COLORREF holds it in the lowest: red is
    // 0x00FF0000 here and becomes 0x000000FF.
    for (DWORD p : raw)
        out.push_back(RGB((p >> 16) & 255, (p >> 8) & 255, p & 255));
    return out;
}

// Builds single smilies from GIF bytes without a pack or its loader. Scaling mode and resolution
// are process-wide, so they are fixed before each test and put back after it, even when an ASSERT
// ends the test early.
class RenderTest : public ::testing::Test
{
protected:
    RenderTest() : m_folder(AppDir() + L"RenderUnderTest") {}
    void SetUp() override
    {
        ForceSmileyScaling(0);
        m_savedX = g_HIDPI_LogPixelsX;
        m_savedY = g_HIDPI_LogPixelsY;
    }
    void TearDown() override
    {
        ForceSmileyScaling(-1);
        g_HIDPI_LogPixelsX = m_savedX;
        g_HIDPI_LogPixelsY = m_savedY;
    }
    // Writes the GIF and lets the CSmiley constructor read it back from disk; the caller owns the
    // result. The scaling mode and resolution must be set before the call. The name matters when a
    // test holds two smilies at once and wants a file for each.
    std::unique_ptr<CSmiley> Render(const std::vector<uint8_t>& gif, const wchar_t* name = L"r.gif")
    {
        WriteGif(m_folder / name, gif);
        CZavArray<CZavString> codes;
        codes.Add(CZavString(L":x"));
        return std::unique_ptr<CSmiley>(new CSmiley(CZavString((m_folder / name).c_str()), codes));
    }
    // The colour at (x, y) of frame f, or -1 where the frame's key colour shows.
    long long At(CSmiley& s, int f, int x, int y)
    {
        CSmileyFrame& frame = s.GetFrame(f);
        COLORREF c = ReadBitmap(frame.m_hBitmap, s.GetWidth(), s.GetHeight())[y * s.GetWidth() + x];
        // A key colour of -1 means the frame has none, so that value must not be compared as a
        // colour.
        if (frame.m_nKeyColor != -1 && c == static_cast<COLORREF>(frame.m_nKeyColor))
            return -1;
        // A COLORREF is unsigned and 32 bits wide, so in a long long no colour can be mistaken for
        // -1.
        return static_cast<long long>(c);
    }
    ZavTest::CTempFolder m_folder;
    int m_savedX = 0, m_savedY = 0;
};

const std::vector<uint8_t> kTable = {255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0};   // red, blue, green, black
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0), kBlack = RGB(0, 0, 0);

// Makes a frame that is one rectangle of a single table index. Tests that need a pattern replace
// its data afterwards and must keep the same minimum code size of 2 and the same number of pixels.
FrameSpec Solid(int left, int top, int w, int h, int index, int disposal, int transparent = -1)
{
    FrameSpec f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    f.minimum = 2;
    f.data = Lzw(std::vector<uint8_t>(w * h, static_cast<uint8_t>(index)), 2);
    f.gce = true;
    // Disposal goes in bits 2 to 4 and the transparency flag in bit 0: disposal 2 with a
    // transparent index gives 8 | 1 = 9.
    f.gceFlags = (disposal << 2) | (transparent >= 0 ? 1 : 0);
    // With the flag clear the index means nothing, but -1 would not fit its byte, so 0 is stored.
    f.transparent = transparent < 0 ? 0 : transparent;
    return f;
}

// Methods 0 and 1 leave frame 1 in place, so its blue stays at (0, 0). Method 3 goes back to the
// picture before it, red all over. Method 2 clears the whole picture and not just frame 1's
// rectangle: (2, 2) lies outside that rectangle and is clear as well. The undefined value 5 is
// handled like 2.
TEST_F(RenderTest, DisposalDecidesWhatTheNextFrameIsDrawnOver)
{
    struct Case
    {
        int disposal;
        long long at00, at22;   // frame 2 at (0, 0) and (2, 2)
    } cases[] = {
        {0, kBlue, kRed}, {1, kBlue, kRed}, {2, -1, -1}, {3, kRed, kRed}, {5, -1, -1},
    };
    for (const Case& c : cases)
    {
        // Frame 0 red all over; frame 1 blue at the top left; frame 2 green at the bottom right.
        std::unique_ptr<CSmiley> s = Render(MakeGif(6, 6, 2, kTable,
                                                    {Solid(0, 0, 6, 6, 0, 1), Solid(0, 0, 2, 2, 1, c.disposal),
                                                     Solid(4, 4, 2, 2, 2, 1)}));
        ASSERT_EQ(3, s->GetFrameCount()) << c.disposal;
        EXPECT_EQ(c.at00, At(*s, 2, 0, 0)) << c.disposal;
        EXPECT_EQ(c.at22, At(*s, 2, 2, 2)) << c.disposal;
        EXPECT_EQ(static_cast<long long>(kGreen), At(*s, 2, 5, 5)) << c.disposal;
        // A disposal acts after its frame has been shown, so frame 1 itself looks the same in each
        // case.
        EXPECT_EQ(static_cast<long long>(kBlue), At(*s, 1, 1, 1)) << c.disposal;
        EXPECT_EQ(static_cast<long long>(kRed), At(*s, 1, 3, 3)) << c.disposal;
    }
    // The first frame is drawn over nothing: a partial opaque frame keeps its surroundings clear.
    std::unique_ptr<CSmiley> s = Render(MakeGif(6, 6, 2, kTable, {Solid(1, 1, 2, 2, 1, 1)}));
    EXPECT_EQ(-1, At(*s, 0, 5, 5));
    EXPECT_EQ(static_cast<long long>(kBlue), At(*s, 0, 1, 1));
    // A key colour must exist here, or the clear surroundings would be painted as ordinary pixels.
    EXPECT_NE(-1, s->GetFrame(0).m_nKeyColor);
    // A full opaque frame needs no key colour.
    std::unique_ptr<CSmiley> full = Render(MakeGif(6, 6, 2, kTable, {Solid(0, 0, 6, 6, 1, 1)}));
    EXPECT_EQ(-1, full->GetFrame(0).m_nKeyColor);
}

// The key colour has to differ from what shows through from the frame below as well as from the
// frame's own palette. Were it black, the black base at (1, 0) and (5, 5) would read as clear.
TEST_F(RenderTest, ABaseColourEqualToTheNextKeyColourStaysVisible)
{
    // Frame 0 is black all over; frame 1's own palette lacks black, so black would be its
    // key colour if only that palette counted.
    std::vector<uint8_t> table = {0, 0, 0, 255, 255, 255};
    FrameSpec second = Solid(0, 0, 3, 3, 1, 1, 0);
    // One bit gives the local table two entries: index 0 is grey and transparent, index 1 is
    // white.
    second.localBits = 1;
    second.localTable = {200, 200, 200, 255, 255, 255};
    // Index 1 on the diagonal and 0 elsewhere, so (0, 0) is white and (1, 0) lets the base
    // through.
    second.data = Lzw({1, 0, 0, 0, 1, 0, 0, 0, 1}, 2);
    std::unique_ptr<CSmiley> s = Render(MakeGif(6, 6, 1, table, {Solid(0, 0, 6, 6, 0, 1), second}));
    ASSERT_EQ(2, s->GetFrameCount());
    EXPECT_NE(static_cast<int>(kBlack), s->GetFrame(1).m_nKeyColor);
    EXPECT_EQ(static_cast<long long>(kBlack), At(*s, 1, 1, 0)) << "the base shows through the transparent pixel";
    EXPECT_EQ(static_cast<long long>(kBlack), At(*s, 1, 5, 5));
    EXPECT_EQ(static_cast<long long>(RGB(255, 255, 255)), At(*s, 1, 0, 0));
}

// The second frame would cover 1 to 6 in both directions but is cut to 1 to 3. The size of the
// smiley comes from the GIF's screen and not from its largest frame.
TEST_F(RenderTest, AFrameBiggerThanItsScreenIsCut)
{
    // A 6 x 6 frame at (1, 1) on a 4 x 4 screen: blue up to the screen's edge.
    std::unique_ptr<CSmiley> s = Render(MakeGif(4, 4, 2, kTable, {Solid(0, 0, 4, 4, 0, 1), Solid(1, 1, 6, 6, 1, 1)}));
    ASSERT_EQ(2, s->GetFrameCount());
    EXPECT_EQ(4, s->GetWidth());
    EXPECT_EQ(static_cast<long long>(kRed), At(*s, 1, 0, 0));
    EXPECT_EQ(static_cast<long long>(kBlue), At(*s, 1, 1, 1));
    EXPECT_EQ(static_cast<long long>(kBlue), At(*s, 1, 3, 3));
}

TEST_F(RenderTest, ScaledAt192DotsPerInch)
{
    // Both settings come before Render, because the bitmaps get their size when the smiley is
    // built: 19 * 192 / 96 = 38.
    g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 192;
    ForceSmileyScaling(1);
    std::unique_ptr<CSmiley> s = Render(MakeGif(19, 19, 2, kTable, {Solid(0, 0, 19, 19, 0, 1), Solid(5, 5, 3, 3, 1, 1)}));
    EXPECT_EQ(38, s->GetWidth());
    EXPECT_EQ(38, s->GetHeight());
    // The 3 x 3 frame at (5, 5) covers (10, 10) to (15, 15), with hard edges.
    EXPECT_EQ(static_cast<long long>(kBlue), At(*s, 1, 10, 10));
    EXPECT_EQ(static_cast<long long>(kBlue), At(*s, 1, 15, 15));
    // One pixel outside on either side must be pure red; smoothing while stretching would leave a
    // mix of red and blue here.
    EXPECT_EQ(static_cast<long long>(kRed), At(*s, 1, 9, 9));
    EXPECT_EQ(static_cast<long long>(kRed), At(*s, 1, 16, 16));
    // The resolution is still 192, so this shows that mode 0 alone keeps the smiley at 19 pixels.
    ForceSmileyScaling(0);
    std::unique_ptr<CSmiley> plain = Render(MakeGif(19, 19, 2, kTable, {Solid(0, 0, 19, 19, 0, 1)}), L"p.gif");
    EXPECT_EQ(19, plain->GetWidth());
}

// ---- Widgets and animation ----

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Leaves the position on the window as a property, where the test can fetch it after
    // SendMessage returns.
    if (msg == WM_LBUTTONDOWN)
        SetPropW(hwnd, L"tap", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(lp)));
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// One visible host for every widget test: Wine takes a while to map a new top-level window.
HWND SharedHost()
{
    static HWND host = nullptr;
    // Made on first use and kept until the process ends, so each test has to destroy its own
    // widgets, or they would stay on the host into the next one.
    if (!host)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SmileyTestHost";
        // The same colour as the fixture's brush, so the host and the area behind a smiley look
        // alike.
        wc.hbrBackground = CreateSolidBrush(RGB(10, 200, 30));
        RegisterClassW(&wc);
        // WS_CLIPCHILDREN keeps the host from painting its background over the widgets.
        host = CreateWindowExW(WS_EX_TOPMOST, L"SmileyTestHost", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                               240, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    return host;
}

// Owns a pack of five small smilies and the background brush, and lends both to the widget code
// through its global setters. A widget finds its smiley by index in the current pack, so the pack
// must be fully loaded and set before the first Create.
class AnimationTest : public ::testing::Test
{
protected:
    AnimationTest() : m_folder(AppDir() + L"AnimatedPack") {}
    void SetUp() override
    {
        ForceSmileyScaling(0);
        m_host = SharedHost();
        // 0: delays 0/50/250; 1: one frame; 2: 100 ms frames; 3: 250 ms frames; 4: churned.
        WriteGif(m_folder / L"0.gif", ColourGif({{0, 0}, {1, 50}, {2, 250}}));
        WriteGif(m_folder / L"1.gif", ColourGif({{0, 100}}));
        WriteGif(m_folder / L"2.gif", ColourGif({{0, 100}, {1, 100}}));
        WriteGif(m_folder / L"3.gif", ColourGif({{0, 250}, {1, 250}}));
        WriteGif(m_folder / L"4.gif", ColourGif({{0, 100}, {2, 100}}));
        // Five lines for five GIFs, so smiley n is file n.gif.
        WriteBytes(m_folder / L"_define.ini", "a\nb\nc\nd\ne\n");
        m_pack.reset(new CSmileyPack(CZavString((m_folder.Path() + L"\\").c_str()), nullptr, true));
        ASSERT_TRUE(WaitDone(*m_pack));
        ASSERT_EQ(5, m_pack->GetCount());
        SetCurrentSmileyPack(m_pack.get());
        m_brush = CreateSolidBrush(RGB(10, 200, 30));
        SetSmileyBackgroundBrush(m_brush);
    }
    void TearDown() override
    {
        // The test's own widgets are local and already destroyed when this runs, so the shared
        // animator should have gone with the last of them.
        EXPECT_EQ(nullptr, GetSmileyAnimator()) << "no animator outlives the last widget";
        // The global pointers are cleared first, before the brush is deleted here and the pack
        // goes with the fixture.
        SetCurrentSmileyPack(nullptr);
        SetSmileyBackgroundBrush(nullptr);
        DeleteObject(m_brush);
        Pump();
        ForceSmileyScaling(-1);
    }
    // The frame changes of a widget over a time, as (frame, time it showed) pairs.
    std::vector<std::pair<int, DWORD>> Watch(CSmileyWidget* w, DWORD ms, const std::function<void()>& meanwhile = nullptr)
    {
        // Holds completed frames only: the one showing when time runs out is left out, and the
        // first entry is shorter than its real time if the watch began midway through it.
        std::vector<std::pair<int, DWORD>> shown;
        int frame = w->GetCurrentFrame();
        DWORD since = GetTickCount(), start = since;
        while (GetTickCount() - start < ms)
        {
            // Waits at most 2 ms a turn, so the measured times are about as fine as the tick count
            // itself.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
            Pump();
            // Called after the messages and before the comparison, on each turn, so a callback can
            // follow other widgets at the same pace.
            if (meanwhile)
                meanwhile();
            if (w->GetCurrentFrame() != frame)
            {
                DWORD now = GetTickCount();
                shown.push_back({frame, now - since});
                frame = w->GetCurrentFrame();
                since = now;
            }
        }
        return shown;
    }
    ZavTest::CTempFolder m_folder;
    std::unique_ptr<CSmileyPack> m_pack;
    HWND m_host = nullptr;
    HBRUSH m_brush = nullptr;
};

// The delays of 0 and 50 ms are both raised to 100, while 250 is kept. A round takes 450 ms, so
// 1400 ms holds about nine changes and five are still plenty on a slow machine.
TEST_F(AnimationTest, ShortDelaysShowForTheShortestFrameTime)
{
    std::unique_ptr<CSmileyWidget> w(CSmileyWidget::Create(m_host, 0));
    ASSERT_TRUE(w);
    ASSERT_NE(nullptr, GetSmileyAnimator());
    std::vector<std::pair<int, DWORD>> shown = Watch(w.get(), 1400);
    ASSERT_GE(shown.size(), 5u);
    const DWORD expected[3] = {100, 100, 250};
    // The first change only tells where a frame began.
    for (size_t i = 1; i < shown.size(); ++i)
    {
        DWORD want = expected[shown[i].first];
        // The 15 ms of slack covers the coarse steps of GetTickCount, which can make a full frame
        // look short.
        EXPECT_GE(shown[i].second + 15, want) << "frame " << shown[i].first;
        // Late timers on a busy machine only ever lengthen a frame.
        EXPECT_LE(shown[i].second, want + 150) << "frame " << shown[i].first;
    }
}

// The animator exists only while a widget of an animated smiley does. Widgets of the same smiley
// share one animation, so the second starts on frame 2, where the first already is, and stays in
// step with it.
TEST_F(AnimationTest, OneFrameNeverRegistersAndTwoWidgetsShareAFrame)
{
    {
        std::unique_ptr<CSmileyWidget> still(CSmileyWidget::Create(m_host, 1));
        ASSERT_TRUE(still);
        EXPECT_EQ(nullptr, GetSmileyAnimator());
    }
    std::unique_ptr<CSmileyWidget> first(CSmileyWidget::Create(m_host, 0));
    PumpUntil([&]() { return first->GetCurrentFrame() == 2; }, 2000);
    ASSERT_EQ(2, first->GetCurrentFrame());
    std::unique_ptr<CSmileyWidget> second(CSmileyWidget::Create(m_host, 0));
    EXPECT_EQ(2, second->GetCurrentFrame()) << "from the moment it is added";
    // Counts animated smilies and not widgets: two widgets, one animation.
    EXPECT_EQ(1, GetSmileyAnimator()->GetAnimationCount());
    for (int i = 0; i < 40; ++i)
    {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
        ASSERT_EQ(first->GetCurrentFrame(), second->GetCurrentFrame());
    }
    // Removing one of two widgets must leave the animation running for the other.
    first.reset();
    EXPECT_NE(nullptr, GetSmileyAnimator());
    second.reset();
    EXPECT_EQ(nullptr, GetSmileyAnimator());
}

// Two steady widgets are timed while a third is replaced about every 40 ms. If adding or removing
// an animation restarted a shared timer, the steady ones would fall behind or stall.
TEST_F(AnimationTest, RatesHoldWhileWidgetsComeAndGo)
{
    std::unique_ptr<CSmileyWidget> fast(CSmileyWidget::Create(m_host, 2));
    std::unique_ptr<CSmileyWidget> slow(CSmileyWidget::Create(m_host, 3));
    std::unique_ptr<CSmileyWidget> churn;
    int fastSteps = 0;
    int lastFast = fast->GetCurrentFrame();
    DWORD lastChurn = GetTickCount();
    std::vector<std::pair<int, DWORD>> slowShown = Watch(slow.get(), 2000, [&]() {
        if (fast->GetCurrentFrame() != lastFast)
        {
            ++fastSteps;
            lastFast = fast->GetCurrentFrame();
        }
        // A widget of another animated smiley every 40 ms.
        if (GetTickCount() - lastChurn >= 40)
        {
            lastChurn = GetTickCount();
            // The old widget goes before the new one is made. A single reset with the new pointer
            // would create first and destroy second, so smiley 4 would never be without a widget
            // and its animation would not be removed and added again.
            churn.reset();
            churn.reset(CSmileyWidget::Create(m_host, 4));
        }
    });
    churn.reset();
    // 20 and 8 steps exactly on time; a stalled timer gives none.
    EXPECT_GE(fastSteps, 15) << "100 ms frames over 2 s";
    // One more than the exact count, as the watch may start just before a change.
    EXPECT_LE(fastSteps, 21);
    EXPECT_GE(slowShown.size(), 6u) << "250 ms frames over 2 s";
    EXPECT_LE(slowShown.size(), 9u);
}

TEST_F(AnimationTest, WidgetDrawsItsFrameOverTheBackgroundAndPassesTaps)
{
    // A 4 x 4 smiley whose middle is transparent.
    std::vector<uint8_t> table = {255, 0, 0, 0, 0, 0};
    FrameSpec f = Solid(0, 0, 4, 4, 0, 1, 1);
    // Index 1 fills the middle 2 x 2 and is the transparent one: (0, 0) is red and (1, 1) clear.
    f.data = Lzw({0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0}, 2);
    WriteGif(m_folder / L"5.gif", MakeGif(4, 4, 1, table, {f}));
    // The sixth line pairs with 5.gif. The fixture's pack has already been read, so a second pack
    // is needed to pick it up.
    WriteBytes(m_folder / L"_define.ini", "a\nb\nc\nd\ne\nf\n");
    std::unique_ptr<CSmileyPack> pack(new CSmileyPack(CZavString((m_folder.Path() + L"\\").c_str()), nullptr, true));
    ASSERT_TRUE(WaitDone(*pack));
    // Create takes just an index, so the new pack must be current for 5 to mean the new smiley.
    SetCurrentSmileyPack(pack.get());
    std::unique_ptr<CSmileyWidget> w(CSmileyWidget::Create(m_host, 5));
    ASSERT_TRUE(w);
    w->Move(20, 30);
    RedrawWindow(m_host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    HDC dc = GetDC(*w);
    EXPECT_EQ(kRed, GetPixel(dc, 0, 0));
    EXPECT_EQ(RGB(10, 200, 30), GetPixel(dc, 1, 1)) << "the background shows through";
    ReleaseDC(*w, dc);
    SendMessageW(*w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 3));
    LPARAM tap = reinterpret_cast<LPARAM>(GetPropW(m_host, L"tap"));
    // The widget sits at (20, 30) and was hit at (2, 3); the host must get the point in its own
    // coordinates, 20 + 2 and 30 + 3.
    EXPECT_EQ(22, LOWORD(tap));
    EXPECT_EQ(33, HIWORD(tap));
    RemovePropW(m_host, L"tap");
    // The widget is destroyed before its pack stops being current, and the pack itself lives until
    // the end of the test.
    w.reset();
    SetCurrentSmileyPack(m_pack.get());
}

// Uses no fixture, so it sets the scaling mode and the current pack itself and resets both at the
// end.
TEST(DefaultPackAnimation, AnimatesInAWidget)
{
    ForceSmileyScaling(0);
    CSmileyPack pack(CZavString(L"Zav PDA smilies"), nullptr);
    ASSERT_TRUE(WaitDone(pack));
    ASSERT_TRUE(pack.IsLoaded());
    SetCurrentSmileyPack(&pack);
    HWND host = SharedHost();
    std::vector<std::unique_ptr<CSmileyWidget>> widgets;
    for (int i = 0; i < pack.GetCount(); ++i)
    {
        widgets.emplace_back(CSmileyWidget::Create(host, i));
        ASSERT_TRUE(widgets.back()) << i;
        widgets.back()->Move((i % 12) * 20, (i / 12) * 20);
    }
    int changed = 0;
    std::vector<int> start;
    for (auto& w : widgets)
        start.push_back(w->GetCurrentFrame());
    PumpUntil([&]() {
        // Counted afresh on each try: these are the widgets now showing another frame than at the
        // start, so one that has come round again does not count at that moment.
        changed = 0;
        for (size_t i = 0; i < widgets.size(); ++i)
            changed += widgets[i]->GetCurrentFrame() != start[i];
        return changed >= 5;
    }, 3000);
    EXPECT_GE(changed, 5);
    // The widgets go first: the animator is checked once they are gone, and they must not outlive
    // the pack they draw from.
    widgets.clear();
    EXPECT_EQ(nullptr, GetSmileyAnimator());
    SetCurrentSmileyPack(nullptr);
    ForceSmileyScaling(-1);
}

} // namespace
