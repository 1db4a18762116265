// The shell's bubble layer alone: the record it keeps, what its bubble renders of the markup,
// which images it loads, and what its soft keys and tray icon do.
#include "NotifyTestSupport.h"
#include "ZavFile.h"

using namespace NotifyTest;

namespace
{

// The class id and the number together name the one notice these tests use. Add files it under
// this pair, and the get, update and remove calls, TearDown's included, look it up by the same
// pair.
const CLSID kClass = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const DWORD kId = 77;

// Command ids in order of arrival. The window procedure is a plain function with no pointer to the
// fixture, so the list lives at file scope and SetUp empties it for each test.
struct Sink
{
    std::vector<WPARAM> commands;
};
Sink s_sink;

LRESULT CALLBACK SinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the command id; the high word can carry a notification code, so it
    // is dropped before the tests compare with 501 or 502.
    if (message == WM_COMMAND)
        s_sink.commands.push_back(LOWORD(wParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ShellBubbleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSW wc = {};
        // A window class stays registered for the life of the process while SetUp runs before each
        // test, so it is registered only when the lookup fails.
        if (!GetClassInfoW(GetModuleHandleW(nullptr), L"ShellBubbleSink", &wc))
        {
            wc.lpfnWndProc = SinkProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"ShellBubbleSink";
            RegisterClassW(&wc);
        }
        m_sink = CreateWindowExW(0, L"ShellBubbleSink", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        s_sink.commands.clear();
        m_icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));  // IDI_INFORMATION
        // Clearing comes last, so the record holds only the test's own calls; CallsAndResults
        // counts on finding exactly eight.
        ZavShellClearNotifyRecord();
    }

    void TearDown() override
    {
        // The result is ignored because a test may have removed the notice itself. The notice goes
        // before its sink window does, and the pumping then lets both shell windows close, so the
        // next test's waits don't find an old bubble or icon.
        SHNotificationRemove(&kClass, kId);
        DestroyWindow(m_sink);
        PumpUntil([] { return ZavShellGetBubbleWindow() == nullptr && ZavShellGetTrayWindow() == nullptr; });
    }

    // Returns the layer's own result for the caller to check. Both keys get the same flags, so a
    // test can click either one, and key n posts 501 + n. The duration is in seconds; the default
    // of -1 becomes the largest DWORD.
    LRESULT Add(const wchar_t* html, DWORD flags, DWORD keyFlags = NOTIF_SOFTKEY_FLAGS_STAYOPEN,
                DWORD duration = static_cast<DWORD>(-1))
    {
        SHNOTIFICATIONDATA data;
        ZeroMemory(&data, sizeof(data));
        data.cbStruct = sizeof(data);
        data.dwID = kId;
        data.npPriority = SHNP_INFORM;
        data.csDuration = duration;
        data.hicon = m_icon;
        data.grfFlags = flags;
        data.clsid = kClass;
        data.hwndSink = m_sink;
        data.pszHTML = html;
        data.pszTitle = L"Title";
        data.rgskn[0].pszTitle = L"One";
        data.rgskn[0].skc.wpCmd = 501;
        data.rgskn[0].skc.grfFlags = keyFlags;
        data.rgskn[1].pszTitle = L"Two";
        data.rgskn[1].skc.wpCmd = 502;
        data.rgskn[1].skc.grfFlags = keyFlags;
        return SHNotificationAdd(&data);
    }

    std::wstring Shown()
    {
        // The longest text shown is 60 words of five letters with 59 spaces, 359 characters, so
        // 512 leaves room for it and the terminator.
        wchar_t text[512] = {};
        ZavShellGetBubbleText(text, 512);
        return text;
    }

    // A failed ASSERT leaves only this helper, not the test that called it; SoftKeyFlags then
    // fails at its wait for the command. The rectangle is in screen coordinates, as ClickOn needs.
    void ClickKey(int index)
    {
        RECT key = {};
        ASSERT_TRUE(PumpUntil([&] { return ZavShellGetBubbleKeyRect(index, &key) != FALSE; }));
        ASSERT_TRUE(ClickOn(ZavShellGetBubbleWindow(), POINT{(key.left + key.right) / 2, (key.top + key.bottom) / 2}));
    }

    HWND m_sink = nullptr;
    HICON m_icon = nullptr;
};

std::wstring SkinImage()
{
    // No separator is added here, so the folder must come with its trailing backslash.
    CZavString dir = GetAppDir();
    return std::wstring(dir.c_str()) + L"Skins\\Zav PDA skin\\zav_misc_info.png";
}

// What the bubble shows of the markup, and which images it takes.
TEST_F(ShellBubbleTest, RendersTheSubsetAndLocalImagesOnly)
{
    const std::wstring image = SkinImage();
    // Without this check a missing skin file would look like a fault in the image loading.
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(image.c_str()));
    const std::wstring appDir = std::wstring(GetAppDir().c_str());
    std::wstring words, longWord(300, L'w');
    // Single spaces and none at the start, so white space folding leaves the text as it is and it
    // can serve as both input and expected output.
    for (int i = 0; i < 60; ++i)
        words += i ? L" слово" : L"слово";
    struct Case
    {
        const char* name;
        std::wstring html;
        // References are decoded once only: &amp;lt; gives &lt; and not a further <.
        std::wstring shown;
        // Counts for this case's bubble alone: several cases in a row expect one refusal each, not
        // a running total.
        int loaded, refused;
    } cases[] = {
        {"status markup",
         L"<center><B>[ Bob ]</B></center><center><font color=\"#000088\"><B>Online</B></font></center><br>"
         L"<center>Uvo alice</center>",
         L"[ Bob ]\nOnline\n\nUvo alice", 0, 0},
        {"references decoded", L"a &lt;b&gt; &amp;lt; &quot;q&quot; &#1046;", L"a <b> &lt; \"q\" Ж", 0, 0},
        {"white space folded", L"a  \r\n  b", L"a b", 0, 0},
        {"other tags left out", L"<script>x</script><a href=\"http://x\">link</a><p>y", L"xlinky", 0, 0},
        {"local image", L"x <img src=\"file:\\\\" + image + L"\" /> y", L"x [img] y", 1, 0},
        {"image of another scheme", L"<img src=\"http://127.0.0.1/x.png\">", L"", 0, 1},
        {"image on another machine", L"<img src=\"file:\\\\\\\\127.0.0.1\\share\\x.png\">", L"", 0, 1},
        {"missing image", L"<img src=\"file:\\\\" + appDir + L"nothing.png\">", L"", 0, 1},
        {"a folder is no image", L"<img src=\"file:\\\\" + appDir + L"Skins\">", L"", 0, 1},
        {"a file that is no image", L"<img src=\"file:\\\\" + appDir + L"Skins\\Zav PDA skin\\_colors.ini\">", L"", 0, 1},
        {"unclosed tag is text", L"a < b", L"a < b", 0, 0},
        {"wrapped at spaces", words, words, 0, 0},
        {"a word longer than the line is cut", longWord, longWord, 0, 0},
    };
    // Starts at 2^30, taller than a real window, so the height check fails if a long text comes
    // before "a < b" in the table. Keep that order.
    int oneLine = 1 << 30;
    for (const Case& c : cases)
    {
        // Nothing removes the notice between cases, so from the second case on this adds under a
        // pair already in use, and the new markup must replace the old.
        ASSERT_EQ(ERROR_SUCCESS, Add(c.html.c_str(), SHNF_SILENT)) << c.name;
        ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() != nullptr; })) << c.name;
        EXPECT_EQ(c.shown, Shown()) << c.name;
        // Starts at -1 so that a count never written can't pass for zero refusals.
        int refused = -1;
        EXPECT_EQ(c.loaded, ZavShellGetBubbleImageCount(&refused)) << c.name;
        EXPECT_EQ(c.refused, refused) << c.name;
        // The long texts really take several lines.
        RECT rc;
        GetWindowRect(ZavShellGetBubbleWindow(), &rc);
        if (c.html == L"a < b")
            oneLine = rc.bottom - rc.top;
        else if (c.html == words || c.html == longWord)
            EXPECT_GT(rc.bottom - rc.top, oneLine) << c.name;
    }
}

// The calls and their results, as the record and the notice's data show them.
TEST_F(ShellBubbleTest, CallsAndResults)
{
    SHNOTIFICATIONDATA data;
    ZeroMemory(&data, sizeof(data));
    data.clsid = kClass;
    data.dwID = kId;
    EXPECT_EQ(ERROR_NOT_FOUND, SHNotificationUpdate(SHNUM_ICON, &data));
    EXPECT_EQ(ERROR_NOT_FOUND, SHNotificationRemove(&kClass, kId));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, SHNotificationGetData(nullptr, kId, &data));
    // Far smaller than the structure, so the add must be refused on its size alone.
    data.cbStruct = 10;
    EXPECT_EQ(ERROR_INVALID_PARAMETER, SHNotificationAdd(&data));
    ASSERT_EQ(ERROR_SUCCESS, Add(L"<b>body</b>", SHNF_SILENT | SHNF_CRITICAL));
    SHNOTIFICATIONDATA got;
    ASSERT_EQ(ERROR_SUCCESS, SHNotificationGetData(&kClass, kId, &got));
    EXPECT_EQ(sizeof(SHNOTIFICATIONDATA), got.cbStruct);
    EXPECT_EQ(L"<b>body</b>", std::wstring(got.pszHTML));
    EXPECT_EQ(L"Title", std::wstring(got.pszTitle));
    EXPECT_EQ(static_cast<DWORD>(SHNF_SILENT | SHNF_CRITICAL), got.grfFlags);
    EXPECT_EQ(m_sink, got.hwndSink);
    EXPECT_EQ(501u, got.rgskn[0].skc.wpCmd);
    // The strings handed out by the get call belong to the caller, who frees them with LocalFree.
    LocalFree(const_cast<wchar_t*>(got.pszHTML));
    LocalFree(const_cast<wchar_t*>(got.pszTitle));
    got.hicon = nullptr;
    // The mask names only the icon, so the strings just freed are no part of this update.
    EXPECT_EQ(ERROR_SUCCESS, SHNotificationUpdate(SHNUM_ICON, &got));
    EXPECT_EQ(ERROR_SUCCESS, SHNotificationRemove(&kClass, kId));
    // One entry for each call above, in order, failed ones included. Index 4 is the successful
    // add, after the failed update, remove, get and add.
    const wchar_t ops[] = {L'U', L'R', L'G', L'A', L'A', L'G', L'U', L'R'};
    const LRESULT results[] = {ERROR_NOT_FOUND, ERROR_NOT_FOUND, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER,
                               ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS};
    std::vector<ZavShellNotifyCall> calls = Calls();
    // Must be an ASSERT, since the loop below indexes eight entries.
    ASSERT_EQ(8u, calls.size());
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(ops[i], calls[i].op) << i;
        EXPECT_EQ(results[i], calls[i].result) << i;
    }
    EXPECT_EQ(L"Title", std::wstring(calls[4].title));
    EXPECT_EQ(501u, calls[4].keys[0]);
    EXPECT_EQ(502u, calls[4].keys[1]);
}

// Straight to the tray: an icon and no bubble; a tap on the icon brings the bubble up.
TEST_F(ShellBubbleTest, StraightToTrayThenTapOnTheIcon)
{
    ASSERT_EQ(ERROR_SUCCESS, Add(L"waiting", SHNF_SILENT | SHNF_STRAIGHTTOTRAY));
    ASSERT_TRUE(PumpUntil([] { return ZavShellGetTrayWindow() != nullptr; }));
    // Gives a bubble that should not come the time to show up before its absence is checked.
    PumpFor(50);
    EXPECT_EQ(nullptr, ZavShellGetBubbleWindow());
    HWND tray = ZavShellGetTrayWindow();
    ASSERT_TRUE(IsWindowVisible(tray));
    RECT rc;
    GetWindowRect(tray, &rc);
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ASSERT_TRUE(ClickOn(tray, pt));
    ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() != nullptr; }));
    EXPECT_EQ(L"waiting", Shown());
}

// A bubble with a duration goes to the tray when its time is up; one without stays.
TEST_F(ShellBubbleTest, DurationSendsTheBubbleToTheTray)
{
    ASSERT_EQ(ERROR_SUCCESS, Add(L"brief", SHNF_SILENT, NOTIF_SOFTKEY_FLAGS_STAYOPEN, 1));
    ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() != nullptr; }));
    DWORD start = GetTickCount();
    ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() == nullptr; }, 3000));
    // The clock starts only once the bubble has been seen, and GetTickCount moves in coarse steps,
    // so the one second is checked as at least 800 ms.
    EXPECT_GE(GetTickCount() - start, 800u);
    EXPECT_NE(nullptr, ZavShellGetTrayWindow());
    ASSERT_EQ(ERROR_SUCCESS, Add(L"stays", SHNF_SILENT));
    ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() != nullptr; }));
    // Longer than the one second of the first notice, so a bubble that wrongly kept that duration
    // would be gone by now.
    PumpFor(1300);
    EXPECT_NE(nullptr, ZavShellGetBubbleWindow());
}

// A soft key posts its command; then, by its flags, the notice stays, goes to the tray or goes.
TEST_F(ShellBubbleTest, SoftKeyFlags)
{
    struct Case
    {
        DWORD flags;
        int key;
        bool bubbleAfter, noticeAfter;
    } cases[] = {{NOTIF_SOFTKEY_FLAGS_STAYOPEN, 0, true, true},
                 {NOTIF_SOFTKEY_FLAGS_HIDE, 1, false, true},
                 {NOTIF_SOFTKEY_FLAGS_DISMISS, 0, false, false}};
    for (const Case& c : cases)
    {
        s_sink.commands.clear();
        ASSERT_EQ(ERROR_SUCCESS, Add(L"keys", SHNF_SILENT, c.flags));
        ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() != nullptr; }));
        ClickKey(c.key);
        ASSERT_TRUE(PumpUntil([] { return !s_sink.commands.empty(); })) << c.flags;
        // Lets the key's effect on the bubble finish, and lets a second, unwanted command arrive
        // before the exact comparison.
        PumpFor(50);
        EXPECT_EQ(std::vector<WPARAM>{static_cast<WPARAM>(501 + c.key)}, s_sink.commands) << c.flags;
        EXPECT_EQ(c.bubbleAfter, ZavShellGetBubbleWindow() != nullptr) << c.flags;
        SHNOTIFICATIONDATA got;
        LRESULT found = SHNotificationGetData(&kClass, kId, &got);
        EXPECT_EQ(c.noticeAfter ? ERROR_SUCCESS : ERROR_NOT_FOUND, found) << c.flags;
        // The strings are there to free only when the notice was found, which after DISMISS it is
        // not.
        if (found == ERROR_SUCCESS)
        {
            LocalFree(const_cast<wchar_t*>(got.pszHTML));
            LocalFree(const_cast<wchar_t*>(got.pszTitle));
        }
        SHNotificationRemove(&kClass, kId);
        // The next round must not find this bubble still up, or its wait would end early and the
        // click could go to the old window.
        ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() == nullptr; }));
    }
}

} // namespace
