// The notification queue and its worker through the shell's bubble layer: the calls it
// records, the real bubble window under Xvfb and real taps on its soft keys.
#include "NotifyTestSupport.h"
#include "Notifications.h"
#include "NLed.h"
#include "SmileyPack.h"
#include "SkinIcons.h"
#include "HIDPI.h"
#include <algorithm>
#include <stdio.h>

using namespace NotifyTest;

namespace
{

// Every window of these tests lives on a virtual desktop of its own, so no other test's
// windows are under the clicks.
class CDesktopEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        HKEY key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr) == ERROR_SUCCESS)
        {
            const wchar_t size[] = L"800x600";
            RegSetValueExW(key, L"ZavNotifyTests", 0, REG_SZ, reinterpret_cast<const BYTE*>(size), sizeof(size));
            RegCloseKey(key);
        }
        HDESK desktop = CreateDesktopW(L"ZavNotifyTests", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        ASSERT_NE(nullptr, desktop);
        ASSERT_TRUE(SetThreadDesktop(desktop));
    }
};
testing::Environment* const s_desktop = testing::AddGlobalTestEnvironment(new CDesktopEnvironment);

struct Tap
{
    unsigned int tag;
    bool open;
    DWORD thread;
};
std::vector<Tap> s_taps;

void OnTap(unsigned int tag, bool open)
{
    s_taps.push_back({tag, open, GetCurrentThreadId()});
}

unsigned int s_ownStatus = 0;
bool s_ownStatusKnown = true;
bool OwnStatus(unsigned int* status)
{
    *status = s_ownStatus;
    return s_ownStatusKnown;
}

class BubbleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Plugin().module != nullptr);
        g_nBubbleWarningMs = 400;
        g_nBubbleRoundMs = 30;
        g_nBubbleRounds = 6;
        g_nBubblePauseMs = 30;
        s_taps.clear();
        s_ownStatus = 0;
        s_ownStatusKnown = true;
        CNotificationManager::SetOwnStatusQuery(OwnStatus);
        NLedStandInReset();
        m_services = new CServices();
        m_bob = m_services->Contact(L"Bob");
        m_eve = m_services->Contact(L"Eve");
        m_manager = new CNotificationManager(m_services->m_bus);
        m_manager->SetTapCallback(OnTap);
        Pump();
        ZavShellClearNotifyRecord();
    }

    void TearDown() override
    {
        delete m_manager;
        delete m_services;
        CNotificationManager::SetOwnStatusQuery(nullptr);
        Pump();
    }

    CGlobalSettings& Settings() { return m_services->m_settings; }

    bool WaitOps(size_t count, DWORD ms = 5000)
    {
        return PumpUntil([&] { return Ops().size() >= count; }, ms);
    }

    bool WaitKind(int kind, DWORD ms = 5000)
    {
        return PumpUntil([&] { return m_manager->GetCurrentKindForTest() == kind; }, ms);
    }

    // The flags of the first add after the call.
    DWORD FirstAddFlags()
    {
        if (!PumpUntil([] { return !Adds().empty(); }, 3000))
            return 0xFFFFFFFF;
        return Adds()[0].flags;
    }

    void Answer(unsigned int command)
    {
        PostMessageW(m_manager->GetTargetWindow(), WM_COMMAND, command, 0);
        Pump();
    }

    CServices* m_services = nullptr;
    CNotificationManager* m_manager = nullptr;
    unsigned int m_bob = 0, m_eve = 0;
};

const DWORD kPopUp = SHNF_SILENT;
const DWORD kTray = SHNF_SILENT | SHNF_STRAIGHTTOTRAY;
const DWORD kCritical = SHNF_SILENT | SHNF_CRITICAL;

// A status bubble, then a warning and a message queued while it shows: the warning first.
TEST_F(BubbleTest, WarningBeforeMessageQueuedDuringStatus)
{
    g_nBubbleRoundMs = 2000;  // the status bubble stays until it is answered
    Settings().m_bNotifySignOn = 1;
    m_manager->ShowContactOnline(m_bob);
    ASSERT_TRUE(WaitOps(1));
    m_manager->ShowWarning(Z(L"Login failed"));
    m_manager->ShowMessage(7, 22, m_bob, Z(L"hi"));
    Answer(ZAV_BUBBLE_CMD_OK);
    ASSERT_TRUE(WaitOps(5));
    std::vector<std::wstring> expected = {L"A Status", L"R", L"A Warning", L"R", L"A Bob"};
    std::vector<std::wstring> ops = Ops();
    EXPECT_EQ(expected, std::vector<std::wstring>(ops.begin(), ops.begin() + 5));
    std::vector<ZavShellNotifyCall> adds = Adds();
    ASSERT_GE(adds.size(), 3u);
    struct Expect
    {
        DWORD flags;
        WPARAM key0, key1;
    } want[] = {{kPopUp, ZAV_BUBBLE_CMD_OK, 0}, {kCritical, ZAV_BUBBLE_CMD_OK, 0},
                {kPopUp, ZAV_BUBBLE_CMD_OPEN, ZAV_BUBBLE_CMD_HIDE}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(want[i].flags, adds[i].flags) << i;
        EXPECT_EQ(want[i].key0, adds[i].keys[0]) << i;
        EXPECT_EQ(want[i].key1, adds[i].keys[1]) << i;
        EXPECT_EQ(static_cast<DWORD>(ZAV_BUBBLE_ID), adds[i].id) << i;
    }
    // The OK went to the status bubble: no tap callback for it.
    EXPECT_TRUE(s_taps.empty());
}

// An unanswered message waits in the tray, blinking, until its contact's messages are seen.
TEST_F(BubbleTest, UnansweredMessageWaitsInTrayUntilRemoved)
{
    m_manager->ShowMessage(7, 22, m_bob, Z(L"are you there?"));
    ASSERT_TRUE(WaitKind(CNotification::KIND_MESSAGE_TIMED_OUT));
    ASSERT_TRUE(WaitOps(3));
    std::vector<ZavShellNotifyCall> adds = Adds();
    ASSERT_EQ(2u, adds.size());
    EXPECT_EQ(kPopUp, adds[0].flags);
    EXPECT_EQ(kTray, adds[1].flags);
    EXPECT_EQ(L"Bob", std::wstring(adds[1].title));
    // It stays: no more adds or removes while it waits, only blinking.
    PumpFor(400);
    EXPECT_EQ(3u, Ops().size());
    EXPECT_EQ(CNotification::KIND_MESSAGE_TIMED_OUT, m_manager->GetCurrentKindForTest());
    EXPECT_NE(nullptr, ZavShellGetTrayWindow());
    EXPECT_EQ(nullptr, ZavShellGetBubbleWindow());
    std::vector<HICON> icons;
    for (const ZavShellNotifyCall& c : Calls())
        if (c.op == L'U')
        {
            EXPECT_EQ(static_cast<DWORD>(SHNUM_ICON), c.flags);
            icons.push_back(c.icon);
        }
    ASSERT_GE(icons.size(), 4u);
    EXPECT_NE(icons[0], icons[1]);  // blank and the record's icon in turn
    EXPECT_EQ(icons[0], icons[2]);
    EXPECT_EQ(2, NLedStandInGetState(0));  // the LED blinks while the message waits

    m_manager->RemoveForContact(m_bob);
    ASSERT_TRUE(WaitKind(-1));
    ASSERT_TRUE(PumpUntil([] { return ZavShellGetTrayWindow() == nullptr; }));
    EXPECT_EQ(L"R", Ops().back());
    EXPECT_EQ(0, NLedStandInGetState(0));
    CZavArray<unsigned int> kinds, contacts;
    m_manager->GetQueueForTest(kinds, contacts);
    EXPECT_EQ(0, kinds.GetCount());
    EXPECT_TRUE(s_taps.empty());
}

// The LED blinks while a message is shown, only with "Use blinking", and is off afterwards.
TEST_F(BubbleTest, LedFollowsUseBlinking)
{
    struct Case
    {
        int useBlinking;
        bool blinked;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases)
    {
        Settings().m_bUseLedBlinking = c.useBlinking;
        NLedStandInClearRecord();
        m_manager->ShowMessage(2, 22, m_bob, Z(L"led"));
        ASSERT_TRUE(WaitKind(CNotification::KIND_MESSAGE)) << c.useBlinking;
        PumpFor(20);
        m_manager->RemoveForContact(m_bob);
        ASSERT_TRUE(WaitKind(-1)) << c.useBlinking;
        NLedStateChange changes[16];
        int n = NLedStandInGetRecord(changes, 16);
        if (c.blinked)
        {
            ASSERT_GE(n, 2) << c.useBlinking;
            EXPECT_EQ(2, changes[0].state);
            EXPECT_EQ(0u, changes[0].led);
            EXPECT_EQ(0, changes[n - 1].state);
        }
        else
            EXPECT_EQ(0, n);
        EXPECT_EQ(0, NLedStandInGetState(0)) << c.useBlinking;
    }
}

// A notice that arrives while a message waits in the tray comes first; the waiting message
// goes back to the front of the unanswered ones, ahead of a later one.
TEST_F(BubbleTest, PreemptedMessageReturnsToTheFrontOfTheTray)
{
    m_manager->ShowMessage(1, 22, m_bob, Z(L"first"));
    m_manager->ShowMessage(2, 22, m_eve, Z(L"second"));
    ASSERT_TRUE(PumpUntil([&] {
        CZavArray<unsigned int> kinds, contacts;
        m_manager->GetQueueForTest(kinds, contacts);
        std::vector<ZavShellNotifyCall> adds = Adds();
        return m_manager->GetCurrentKindForTest() == CNotification::KIND_MESSAGE_TIMED_OUT && kinds.GetCount() == 1 &&
               kinds[0] == CNotification::KIND_MESSAGE_TIMED_OUT && !adds.empty() && adds.back().flags == kTray &&
               std::wstring(adds.back().title) == L"Bob";
    }));
    // Bob's waits in the tray, Eve's behind it.
    ZavShellClearNotifyRecord();
    m_manager->ShowWarning(Z(L"Connection lost"));
    ASSERT_TRUE(WaitOps(4));
    std::vector<std::wstring> expected = {L"R", L"A Warning", L"R", L"A Bob"};
    std::vector<std::wstring> ops = Ops();
    EXPECT_EQ(expected, std::vector<std::wstring>(ops.begin(), ops.begin() + 4));
    EXPECT_EQ(kTray, Adds().back().flags);
    CZavArray<unsigned int> kinds, contacts;
    m_manager->GetQueueForTest(kinds, contacts);
    ASSERT_EQ(1, kinds.GetCount());
    EXPECT_EQ(m_eve, contacts[0]);
    m_manager->RemoveForContact(m_bob);
    ASSERT_TRUE(PumpUntil([&] { return Ops().back() == L"A Eve"; }));
    m_manager->RemoveForContact(m_eve);
    ASSERT_TRUE(WaitKind(-1));
}

// "Open" and "Hide" tapped on the real bubble: the callback runs on this (the GUI) thread
// with the message's tag; either ends the bubble, and the message does not go to the tray.
TEST_F(BubbleTest, TapOnSoftKeysOfTheRealBubble)
{
    g_nBubbleRoundMs = 1000;
    struct Case
    {
        int key;
        bool open;
    } cases[] = {{0, true}, {1, false}};
    unsigned int tag = 40;
    for (const Case& c : cases)
    {
        s_taps.clear();
        ZavShellClearNotifyRecord();
        m_manager->ShowMessage(++tag, 22, m_bob, Z(L"hello"));
        RECT key = {};
        ASSERT_TRUE(PumpUntil([&] { return ZavShellGetBubbleKeyRect(c.key, &key) != FALSE; })) << c.key;
        HWND bubble = ZavShellGetBubbleWindow();
        ASSERT_NE(nullptr, bubble);
        ASSERT_TRUE(IsWindowVisible(bubble));
        POINT pt = {(key.left + key.right) / 2, (key.top + key.bottom) / 2};
        ASSERT_TRUE(ClickOn(bubble, pt));
        ASSERT_TRUE(PumpUntil([] { return !s_taps.empty(); })) << c.key;
        ASSERT_EQ(1u, s_taps.size());
        EXPECT_EQ(tag, s_taps[0].tag);
        EXPECT_EQ(c.open, s_taps[0].open);
        EXPECT_EQ(GetCurrentThreadId(), s_taps[0].thread);
        ASSERT_TRUE(WaitKind(-1));
        ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() == nullptr; }));
        std::vector<std::wstring> expected = {L"A Bob", L"R"};
        EXPECT_EQ(expected, Ops()) << c.key;
    }
}

// A message waiting in the tray: a tap on its icon brings the bubble back, and "Open" on it
// opens that message.
TEST_F(BubbleTest, TapOnTheTrayIconThenOpen)
{
    m_manager->ShowMessage(61, 22, m_bob, Z(L"later"));
    ASSERT_TRUE(WaitKind(CNotification::KIND_MESSAGE_TIMED_OUT));
    ASSERT_TRUE(PumpUntil([] { return ZavShellGetTrayWindow() != nullptr && Adds().size() == 2; }));
    EXPECT_EQ(nullptr, ZavShellGetBubbleWindow());
    RECT rc;
    GetWindowRect(ZavShellGetTrayWindow(), &rc);
    ASSERT_TRUE(ClickOn(ZavShellGetTrayWindow(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    RECT key = {};
    ASSERT_TRUE(PumpUntil([&] { return ZavShellGetBubbleKeyRect(0, &key) != FALSE; }));
    ASSERT_TRUE(ClickOn(ZavShellGetBubbleWindow(), POINT{(key.left + key.right) / 2, (key.top + key.bottom) / 2}));
    ASSERT_TRUE(PumpUntil([] { return !s_taps.empty(); }));
    EXPECT_EQ(61u, s_taps[0].tag);
    EXPECT_TRUE(s_taps[0].open);
    ASSERT_TRUE(WaitKind(-1));
    ASSERT_TRUE(PumpUntil([] { return ZavShellGetTrayWindow() == nullptr; }));
}

// A command that comes after the bubble has gone only answers; no callback.
TEST_F(BubbleTest, LateCommandCallsNoCallback)
{
    Answer(ZAV_BUBBLE_CMD_OPEN);
    PumpFor(50);
    EXPECT_TRUE(s_taps.empty());
}

// Whether a message pops up, goes straight to the tray or is critical, by the settings.
TEST_F(BubbleTest, SuppressionRules)
{
    HWND main = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    HWND owned = CreateWindowExW(0, L"STATIC", L"dialog", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, main, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    m_manager->SetMainWindow(main);
    enum Front { None, Main, Owned, Other };
    struct Case
    {
        const char* name;
        int showMsg, ifOccupied, ifActive, wakeUp;
        unsigned int status;
        bool known;
        Front front;
        DWORD flags;
    } cases[] = {
        {"defaults, program in the background", 1, 0, 1, 0, 0, true, Other, kPopUp},
        {"program in front", 1, 0, 1, 0, 0, true, Main, kTray},
        {"its dialog in front", 1, 0, 1, 0, 0, true, Owned, kTray},
        {"in front but not asked to hide", 1, 0, 0, 0, 0, true, Main, kPopUp},
        {"show msg off", 0, 0, 0, 0, 0, true, Other, kTray},
        {"occupied", 1, 1, 1, 0, 13, true, Other, kTray},
        {"not available", 1, 1, 0, 0, 12, true, Other, kTray},
        {"away is not occupied", 1, 1, 0, 0, 3, true, Other, kPopUp},
        {"status unknown", 1, 1, 0, 0, 13, false, Other, kPopUp},
        {"wake up", 1, 0, 0, 1, 0, true, Other, kCritical},
        {"wake up but suppressed", 1, 1, 0, 1, 13, true, Other, kTray | SHNF_CRITICAL},
    };
    for (const Case& c : cases)
    {
        Settings().m_bShowTrayMessages = c.showMsg;
        Settings().m_bDontShowIfOccupied = c.ifOccupied;
        Settings().m_bDontShowIfActive = c.ifActive;
        Settings().m_bWakeUp = c.wakeUp;
        s_ownStatus = c.status;
        s_ownStatusKnown = c.known;
        HWND front = c.front == Main ? main : c.front == Owned ? owned : other;
        SetForegroundWindow(front);
        PumpUntil([&] { return GetForegroundWindow() == front; }, 1000);
        ASSERT_EQ(front, GetForegroundWindow()) << c.name;
        ZavShellClearNotifyRecord();
        m_manager->ShowMessage(3, 22, m_bob, Z(L"x"));
        EXPECT_EQ(c.flags, FirstAddFlags()) << c.name;
        m_manager->RemoveForContact(m_bob);
        ASSERT_TRUE(WaitKind(-1)) << c.name;
        PumpFor(2 * g_nBubblePauseMs);
    }
    DestroyWindow(other);
    DestroyWindow(owned);
    DestroyWindow(main);
}

// With "Show msg" off, warnings and status notices go to the tray as well.
TEST_F(BubbleTest, ShowMsgOffSendsEveryKindToTheTray)
{
    Settings().m_bShowTrayMessages = 0;
    Settings().m_bNotifySignOn = 1;
    m_manager->ShowWarning(Z(L"w"));
    m_manager->ShowContactOnline(m_bob);
    m_manager->ShowNewVersion(2200);
    Answer(ZAV_BUBBLE_CMD_OK);
    ASSERT_TRUE(PumpUntil([] { return Adds().size() >= 3; }));
    std::vector<ZavShellNotifyCall> adds = Adds();
    const wchar_t* titles[] = {L"Warning", L"Information", L"Status"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(adds[i].flags & SHNF_STRAIGHTTOTRAY) << i;
        EXPECT_EQ(titles[i], std::wstring(adds[i].title)) << i;
    }
}

// Sign-on and sign-off notices only as the settings ask; "Turn off" silences everything.
TEST_F(BubbleTest, StatusNoticesFollowTheirSettings)
{
    struct Case
    {
        int turnOff, signOn, signOff;
        bool online;
        bool queued;
    } cases[] = {{0, 1, 0, true, true},  {0, 0, 1, true, false}, {0, 0, 1, false, true},
                 {0, 1, 0, false, false}, {1, 1, 1, true, false}, {1, 1, 1, false, false}};
    g_nBubbleWarningMs = 10000;
    // A warning keeps the worker busy, so what is queued stays in the queue.
    m_manager->ShowWarning(Z(L"busy"));
    ASSERT_TRUE(WaitKind(CNotification::KIND_WARNING));
    for (const Case& c : cases)
    {
        Settings().m_bTurnOffEvents = c.turnOff;
        Settings().m_bNotifySignOn = c.signOn;
        Settings().m_bNotifySignOff = c.signOff;
        if (c.online)
            m_manager->ShowContactOnline(m_bob);
        else
            m_manager->ShowContactOffline(m_bob);
        CZavArray<unsigned int> kinds, contacts;
        m_manager->GetQueueForTest(kinds, contacts);
        EXPECT_EQ(c.queued ? 1 : 0, kinds.GetCount()) << c.turnOff << c.signOn << c.signOff << c.online;
        m_manager->RemoveForContact(m_bob);
    }
}

// With "Turn off" a message shows no bubble at all, yet still waits to be answered.
TEST_F(BubbleTest, TurnOffShowsNoMessageBubble)
{
    Settings().m_bTurnOffEvents = 1;
    m_manager->ShowMessage(5, 22, m_bob, Z(L"quiet"));
    ASSERT_TRUE(WaitKind(CNotification::KIND_MESSAGE_TIMED_OUT));
    PumpFor(100);
    EXPECT_TRUE(Calls().empty());
    m_manager->RemoveForContact(m_bob);
    ASSERT_TRUE(WaitKind(-1));
    EXPECT_TRUE(Calls().empty());
}

// The status bubble's markup, with the alias escaped.
TEST_F(BubbleTest, StatusHtml)
{
    unsigned int odd = m_services->Contact(L"<b>Mallory</b> & co");
    struct Case
    {
        unsigned int contact;
        bool online;
        const wchar_t* html;
    } cases[] = {
        {m_bob, true,
         L"<center><B>[ Bob ]</B></center><center><font color=\"#000088\"><B>Online</B></font></center><br>"
         L"<center>Uvo alice</center>"},
        {odd, false,
         L"<center><B>[ &lt;b&gt;Mallory&lt;/b&gt; &amp; co ]</B></center><center><font color=\"#880000\"><B>Offline"
         L"</B></font></center><br><center>Uvo alice</center>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.html, Wide(m_manager->BuildStatusHtml(c.contact, c.online)));
}

// A sender's markup reaches the screen as the text it was: nothing is loaded, nothing styled.
TEST_F(BubbleTest, SenderMarkupIsShownAsText)
{
    g_nBubbleRoundMs = 1000;
    struct Case
    {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"<img src=\"file:\\\\C:\\windows\\win.ini\"> &lt;", L"<img src=\"file:\\\\C:\\windows\\win.ini\"> &lt;"},
        {L"<b>bold</b> <font color=\"#ff0000\">red</font>", L"<b>bold</b> <font color=\"#ff0000\">red</font>"},
        {L"one\r\ntwo", L"one\ntwo"},
    };
    for (const Case& c : cases)
    {
        ZavShellClearNotifyRecord();
        m_manager->ShowMessage(9, 22, m_bob, Z(c.text));
        ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() != nullptr; }));
        wchar_t shown[256] = {};
        ASSERT_TRUE(PumpUntil([&] { return ZavShellGetBubbleText(shown, 256) > 0; }));
        EXPECT_EQ(c.shown, std::wstring(shown));
        int refused = -1;
        EXPECT_EQ(0, ZavShellGetBubbleImageCount(&refused));
        EXPECT_EQ(0, refused);
        m_manager->RemoveForContact(m_bob);
        ASSERT_TRUE(WaitKind(-1));
        ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() == nullptr; }));
    }
}

// Pixels of an icon's colour bitmap that are not black, and of its mask that are black.
void CountIconPixels(HICON icon, int* colored, int* opaque, int* total)
{
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm = {};
    GetObjectW(info.hbmColor, sizeof(bm), &bm);
    *total = bm.bmWidth * bm.bmHeight;
    *colored = *opaque = 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info.hbmColor);
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x)
            *colored += (GetPixel(dc, x, y) & 0xFFFFFF) != 0;
    SelectObject(dc, info.hbmMask);
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x)
            *opaque += (GetPixel(dc, x, y) & 0xFFFFFF) == 0;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

// The bubbles' icons come from the skin's images; the blinking's blank icon is all mask.
TEST_F(BubbleTest, IconsFromTheSkin)
{
    CSkinIcons skin;
    g_nBubbleRoundMs = 100;
    m_manager->ShowWarning(Z(L"w"));
    m_manager->ShowMessage(1, 22, m_bob, Z(L"m"));
    ASSERT_TRUE(PumpUntil([] {
        for (const ZavShellNotifyCall& c : Calls())
            if (c.op == L'U')
                return Adds().size() >= 2;
        return false;
    }));
    std::vector<ZavShellNotifyCall> adds = Adds();
    for (size_t i = 0; i < 2; ++i)
    {
        int colored = 0, opaque = 0, total = 0;
        CountIconPixels(adds[i].icon, &colored, &opaque, &total);
        EXPECT_EQ(HIDPI_ScaleX(16) * HIDPI_ScaleY(16), total) << i;
        EXPECT_GT(colored, total / 8) << i;
        EXPECT_EQ(colored, opaque) << i;  // what is drawn is what the mask lets through
    }
    HICON blank = nullptr;
    for (const ZavShellNotifyCall& c : Calls())
        if (c.op == L'U' && c.icon != adds[1].icon)
            blank = c.icon;
    ASSERT_NE(nullptr, blank);
    int colored = 0, opaque = 0, total = 0;
    CountIconPixels(blank, &colored, &opaque, &total);
    EXPECT_EQ(0, colored);
    EXPECT_EQ(0, opaque);
    m_manager->RemoveForContact(m_bob);
}

// The program's smiley pack reaches the bubble once it has loaded: the code becomes the pack's
// GIF, which the bubble loads from its local file.
TEST_F(BubbleTest, SmiliesOfTheProgramsPack)
{
    g_nBubbleRoundMs = 1000;
    CSmileyPack pack(Z(L"Zav PDA smilies"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pack.IsLoaderDone(); }, 20000));
    ASSERT_TRUE(pack.IsLoaded());
    CZavString code = pack.GetSmiley(0)->GetCodes()[0];
    CZavString file = pack.GetSmiley(0)->GetFile();
    struct Case
    {
        bool current;
        int images;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases)
    {
        SetCurrentSmileyPack(c.current ? &pack : nullptr);
        ZavShellClearNotifyRecord();
        m_manager->ShowMessage(8, 22, m_bob, Z(L"Смотри ") + code);
        ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() != nullptr; }));
        int refused = -1;
        EXPECT_EQ(c.images, ZavShellGetBubbleImageCount(&refused)) << c.current;
        EXPECT_EQ(0, refused) << c.current;
        wchar_t shown[256] = {};
        ZavShellGetBubbleText(shown, 256);
        EXPECT_EQ(c.current ? std::wstring(L"Смотри [img]") : L"Смотри " + Wide(code), std::wstring(shown));
        m_manager->RemoveForContact(m_bob);
        ASSERT_TRUE(WaitKind(-1));
        ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() == nullptr; }));
    }
    SetCurrentSmileyPack(nullptr);
    EXPECT_FALSE(Wide(file).empty());
}

// Shut-down while a warning waits for its seven seconds: the worker is stopped and joined at
// once, and the bubble goes with the manager.
TEST_F(BubbleTest, DestructorStopsTheWorkerPromptly)
{
    g_nBubbleWarningMs = 7000;
    m_manager->ShowWarning(Z(L"long"));
    m_manager->ShowMessage(1, 22, m_bob, Z(L"queued"));
    ASSERT_TRUE(WaitKind(CNotification::KIND_WARNING));
    DWORD start = GetTickCount();
    delete m_manager;
    m_manager = nullptr;
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(L"R", Ops().back());
    ASSERT_TRUE(PumpUntil([] { return ZavShellGetBubbleWindow() == nullptr && ZavShellGetTrayWindow() == nullptr; }));
    // A new manager works: nothing was left locked.
    m_manager = new CNotificationManager(m_services->m_bus);
    m_manager->ShowWarning(Z(L"again"));
    ASSERT_TRUE(WaitKind(CNotification::KIND_WARNING));
}

} // namespace
