// The Uvo account's pages in the program's own paged dialogs, with the real plug-in loaded
// by the protocols manager and the OSCAR test server behind it: options typed with real
// keys, the own details' set-info requests and the find pages' searches checked byte for
// byte as the server received them, and a contact's details as shown.
#include <gtest/gtest.h>
#include <functional>
#include "UvoTestSupport.h"
#include <commctrl.h>
#include "DlgTestUtil.h"
#include "TabbedDlg.h"
#include "CoreServices.h"

using namespace DlgTest;

namespace
{

// ---- the pages' windows ----

struct FindChild
{
    // Carries the wanted control id in and the page out through the single LPARAM of
    // EnumChildWindows.
    int control;
    HWND found;
};

BOOL CALLBACK FindPageProc(HWND hwnd, LPARAM param)
{
    FindChild* f = reinterpret_cast<FindChild*>(param);
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    // "#32770" is the Windows class of dialogs. Checking it keeps out other windows that happen to
    // have a child with the same id. GetDlgItem looks at direct children, so the match is the
    // control's own page.
    if (std::wstring(cls) == L"#32770" && GetDlgItem(hwnd, f->control))
    {
        f->found = hwnd;
        // FALSE ends the enumeration: the first matching page wins.
        return FALSE;
    }
    return TRUE;
}

// The page of the frame that holds the control.
HWND PageWith(HWND frame, int control)
{
    // `found` starts as null and stays so when no page holds the control.
    FindChild f = {control, nullptr};
    EnumChildWindows(frame, FindPageProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// The control `id` of the page that holds `pageControl`.
HWND Item(HWND frame, int pageControl, int id)
{
    // Ids repeat between pages: 1040 is an interest on the page with 1036 and the notes on the
    // page with 1092. So `pageControl` has to be an id that picks out the wanted page. A page that
    // is not there gives null.
    HWND page = PageWith(frame, pageControl);
    return page ? GetDlgItem(page, id) : nullptr;
}

std::wstring TextOf(HWND control)
{
    // Room for 1099 characters and the terminator; longer text is cut. A null control gives an
    // empty string.
    wchar_t text[1100] = {};
    if (control)
        GetWindowTextW(control, text, 1100);
    return text;
}

// Replaces the edit's text by real typing.
void TypeInto(HWND edit, const std::wstring& text)
{
    RECT rc;
    GetClientRect(edit, &rc);
    // The click gives the edit the focus, without which the keys below would go elsewhere.
    Click(ScreenPoint(edit, rc.right / 2, rc.bottom / 2));
    Sleep(80);
    // Selects the whole text, so that Delete or the first typed character replaces it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    if (text.empty())
    {
        Key(VK_DELETE);
        return;
    }
    // Signs like "@" need the layout's shift state: the head is put in at once, the last
    // characters are real keys.
    std::wstring head = text.substr(0, text.size() > 4 ? text.size() - 4 : 0);
    // "123-456 789" is split into the head "123-456" and the typed tail " 789". Text of four
    // characters or fewer has no head, and typing then replaces the selection made above.
    if (!head.empty())
    {
        SetWindowTextW(edit, head.c_str());
        // Setting the text leaves the caret at the start; it is moved to the end so that the tail
        // is appended.
        SendMessageW(edit, EM_SETSEL, head.size(), head.size());
    }
    TypeText(text.substr(head.size()).c_str());
    // Waits up to 2 seconds (200 times 10 ms) for the keys to arrive. Text that never matches is
    // not reported here; the caller's checks have to show it.
    for (int i = 0; i < 200 && TextOf(edit) != text; ++i)
        Sleep(10);
}

// The frame opens with the focus on its tab row: the arrow keys step through the tabs.
void ShowTab(int steps)
{
    // Steps count from the current tab: in a freshly opened options frame 1 reaches the connection
    // page and 2 the display options. The pause lets one switch finish before the next key.
    for (int i = 0; i < steps; ++i)
    {
        Key(VK_RIGHT);
        Sleep(150);
    }
}

// A real tap on a check box; tapped again when the first one came before the frame took input.
void TapCenter(HWND control)
{
    // Success is judged by a change from this state, so the same helper serves for ticking and
    // unticking.
    LRESULT before = SendMessageW(control, BM_GETCHECK, 0, 0);
    // At most three taps, each given 500 ms to show. It returns as soon as the state changes, as
    // another tap would undo the first. After three tries without effect it gives up silently.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        RECT rc;
        GetClientRect(control, &rc);
        Click(ScreenPoint(control, rc.right / 2, rc.bottom / 2));
        for (int i = 0; i < 50; ++i)
        {
            if (SendMessageW(control, BM_GETCHECK, 0, 0) != before)
            {
                Sleep(50);
                return;
            }
            Sleep(10);
        }
    }
}

void Select(HWND box, int index)
{
    // CB_SETCURSEL sends the parent no CBN_SELCHANGE, so a page learns of the choice when it reads
    // the box.
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void SelectText(HWND box, const wchar_t* text)
{
    // -1 searches from the top of the list for the whole text, ignoring case. Without a match the
    // result is CB_ERR, which is -1 too, and setting that clears the selection.
    LRESULT at = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// The frame a script drives: the left soft key stores every page, the right one closes.
template <class Dlg>
void RunFrame(Dlg& dlg, const std::function<void(HWND frame, HWND bar)>& script)
{
    // DoModal blocks until the frame closes, so the clicks and reads are handed to RunWithScript
    // as a second function beside it.
    RunWithScript([&]() { dlg.DoModal(nullptr); },
                  [&]() {
                      HWND frame = WaitForWindow(MainThread(), kDialogClass, 5000);
                      // Without a frame the script is not run, and the variables it should fill
                      // keep their starting values. Several tests therefore start them with a
                      // value they do not expect.
                      if (!frame)
                          return;
                      Sleep(200);
                      script(frame, dlg.Menu());
                      // Storing with key 0 leaves the frame open, so the closing key is pressed
                      // here for every script. In a script that did not press key 0 this amounts
                      // to Cancel.
                      ClickSoftKey(dlg.Menu(), 1);
                      // The next frame has the same window class. Waiting until this one is gone
                      // keeps WaitForWindow from finding the old frame.
                      WaitGone(MainThread(), kDialogClass, 3000);
                  },
                  20000);
}

// The find pages in a frame, as the program's search dialog shows them.
class CFindPagesDlg : public CTabbedPagesDlg
{
public:
    explicit CFindPagesDlg(unsigned int account) : CTabbedPagesDlg(230, 229), m_nAccount(account) {}
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override
    {
        // The frame opens at the first page in each case; the page a search is meant for is passed
        // to Search separately.
        first = 0;
        g_pProtocolsManager->GetFindUserDlgInfo(m_nAccount, &pages);
    }
    unsigned int m_nAccount;
};

// ---- the wire ----

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: with a signed char, a byte such as 0xa2 would be negative and c
    // >> 4 would index outside the digits.
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Le16(unsigned int v)
{
    // The low byte comes first: 0x0154 becomes "5401". Bits above the lowest 16 are dropped.
    return Hex(std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)});
}

// A TLV of the set-info request or of a search, little-endian, as hex.
std::string Tlv(unsigned int type, const std::string& valueHex)
{
    // The length counts bytes, which is half the number of hex digits: type 0x0136 with "a2860100"
    // gives "3601" + "0400" + "a2860100".
    return Le16(type) + Le16(static_cast<unsigned int>(valueHex.size() / 2)) + valueHex;
}

std::string TextValue(const std::string& text)
{
    // The length includes the closing zero byte: "Ann" gives "0400" + "416e6e" + "00".
    return Le16(static_cast<unsigned int>(text.size() + 1)) + Hex(text) + "00";
}

// One request: pairs of TLV type and value as hex, in the order in which the log lists them.
struct SetInfo
{
    std::vector<std::pair<long, std::string>> tlvs;
};

// The set-info requests of a log reply, each as its TLVs.
std::vector<SetInfo> ParseSetInfos(const std::string& reply)
{
    std::vector<SetInfo> out;
    size_t at = 0;
    // This is a text search and not a JSON parser: it relies on the log's exact spacing after the
    // colons.
    while ((at = reply.find("\"ev\": \"set-info\"", at)) != std::string::npos)
    {
        size_t list = reply.find("\"tlvs\": [", at);
        if (list == std::string::npos)
            break;
        // The searched text is 9 characters long, so p stands on the first entry's bracket. In an
        // empty list it stands on "]", the loop below is skipped and a request without TLVs is
        // recorded.
        size_t p = list + 9;
        SetInfo info;
        while (p < reply.size() && reply[p] == '[')
        {
            size_t comma = reply.find(',', p);
            // Types are decimal in the log: an entry [340, "06004e69636b7900"] is type 0x0154 with
            // the text "Nicky".
            long type = std::stol(reply.substr(p + 1, comma - p - 1));
            size_t q1 = reply.find('"', comma), q2 = reply.find('"', q1 + 1);
            info.tlvs.push_back({type, reply.substr(q1 + 1, q2 - q1 - 1)});
            p = reply.find(']', q2) + 1;
            // Skips the comma and the space between two entries.
            if (p < reply.size() && reply[p] == ',')
                p += 2;
        }
        out.push_back(info);
        // Going on behind this list finds the next request, and not the same one again.
        at = p;
    }
    return out;
}

// Values that several tests rely on: country 7 is shown as "Russia" and interest 101 as "Cars".
// The fourth interest's "stamps" is what FetchOwnDetails waits for.
const char kDetails[] =
    "\"details\": {\"nick\": \"Ann\", \"first\": \"Anna\", \"email\": \"ann@test.org\", \"country\": 7, "
    "\"birth_year\": 1980, \"birth_month\": 5, \"birth_day\": 17, \"gender\": 1, "
    "\"interests\": [[100, \"art\"], [101, \"cars\"], [102, \"fans\"], [103, \"stamps\"]]}";

// Holds the control connection for a whole test, and one program with one test server per
// scenario. A test calls Begin itself, since scenarios differ, and may call it again for a fresh
// pair. The log helpers take a starting position from LogCount, so that a check sees just what was
// sent after it.
class UvoPagesTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_control.Ok()) << "the OSCAR test server's control socket (ZAV_UVO_CONTROL) is not reachable";
    }

    // Also called by Begin, and so has to bear being run with nothing started: deleting null does
    // nothing, and a server id of 0 is skipped. The globals are cleared before the program they
    // point into is deleted, and the program goes before its server.
    void TearDown() override
    {
        g_pProtocolsManager = nullptr;
        g_pContactListData = nullptr;
        delete m_program;
        m_program = nullptr;
        if (m_server > 0)
            m_control.Call("{\"cmd\": \"kill\", \"id\": " + std::to_string(m_server) + "}");
        m_server = 0;
    }

    // `account` is pasted between the braces of account 100001, so it can hold several fields
    // joined by commas. `extra` goes to the top level of the scenario. A failed ASSERT in here
    // returns from Begin alone and not from the test that called it.
    void Begin(const std::string& account, const std::string& extra = std::string(), bool online = true)
    {
        TearDown();
        m_program = new CUvoProgram();
        // Two users with different birthdays: 100002 was born in 1955, before 1970, while 100003
        // has the year 2100, for which the contact page is expected to show no date.
        std::string scenario = std::string("{\"accounts\": {\"100001\": {") + account +
                               "}}, \"users\": {\"100002\": {\"status\": 0, \"details\": {\"nick\": \"Bob\", "
                               "\"languages\": [12, 0, 45], \"birth_year\": 1955, \"birth_month\": 3, "
                               "\"birth_day\": 9, \"age\": 71, \"interests\": [[101, \"vans\"]]}}, "
                               "\"100003\": {\"status\": 0, \"details\": {\"nick\": \"Cy\", \"birth_year\": 2100, "
                               "\"birth_month\": 1, \"birth_day\": 1}}}" +
                               (extra.empty() ? "" : ", " + extra) + "}";
        int port = m_control.Spawn(scenario, &m_server);
        ASSERT_GT(port, 0) << scenario;
        m_program->Start(port, {UvoAccountSpec{"100001", {}}});
        g_pProtocolsManager = m_program->m_pm;
        g_pContactListData = m_program->m_cl;
        m_account = m_program->AccountId(0);
        if (!online)
            return;
        // In these tests status 2 is online and 0 is offline.
        m_program->m_pm->SetStatus(m_account, 2);
        ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 2)) << "not online";
    }

    std::string Command(const std::string& json)
    {
        std::string body = json;
        // Puts the server's id behind the opening brace: {"cmd": "log"} becomes {"id": 3, "cmd":
        // "log"} for server 3. As the inserted text ends with a comma, the command must have at
        // least one field of its own.
        body.insert(1, "\"id\": " + std::to_string(m_server) + ", ");
        return m_control.Call(body);
    }

    long LogCount()
    {
        // One "ev" string comes back per logged event, so their number is the position at which
        // the next event will be logged.
        return static_cast<long>(JsonStrings(Command("{\"cmd\": \"log\", \"fields\": [\"ev\"]}"), "ev").size());
    }

    std::vector<SetInfo> SetInfos(long from)
    {
        // No "fields" are asked for, because ParseSetInfos needs the TLV list as well as the
        // event's name.
        return ParseSetInfos(
            Command("{\"cmd\": \"log\", \"from\": " + std::to_string(from) + ", \"match\": {\"ev\": \"set-info\"}}"));
    }

    // The frames of a SNAC the account sent from `from` on, as hex.
    std::vector<std::string> Frames(long from, const char* snac)
    {
        // "in" is the direction as the server sees it: frames that came from the account.
        return JsonStrings(Command("{\"cmd\": \"log\", \"from\": " + std::to_string(from) +
                                   ", \"match\": {\"ev\": \"frame\", \"dir\": \"in\", \"snac\": \"" + snac +
                                   "\"}, \"fields\": [\"hex\"]}"),
                           "hex");
    }

    std::wstring AccountString(const wchar_t* key)
    {
        CZavString value;
        m_program->m_pm->GetAccountString(m_account, CZavString(key), value);
        return value.c_str();
    }

    unsigned short AccountWord(const wchar_t* key, unsigned short fallback = 0xBEEF)
    {
        // If the getter writes nothing, the fallback comes back, so that a missing property is not
        // taken for a stored 0.
        unsigned short value = fallback;
        m_program->m_pm->GetAccountWord(m_account, CZavString(key), &value);
        return value;
    }

    bool WaitFor(const std::function<bool()>& test, unsigned int ms = 4000)
    {
        // Counts the sleeps and not the time `test` itself takes. The last call after the loop
        // catches a change during the final sleep. `test` may run many times, and some callers let
        // it assign the id they look for.
        for (unsigned int waited = 0; waited < ms; waited += 20)
        {
            if (test())
                return true;
            Sleep(20);
        }
        return test();
    }

    // The own details as the server gave them, stored before the pages are filled.
    void FetchOwnDetails()
    {
        // No page list is wanted here, hence the null; the call is made for the details request it
        // starts.
        m_program->m_pm->GetAccountDetailsDlgInfo(m_account, nullptr);
        // The fourth interest is taken as the sign that the reply has been stored. A scenario used
        // with this must therefore give "stamps" as its fourth interest, or the wait fails.
        ASSERT_TRUE(WaitFor([&]() { return AccountString(L"Uvo: interest keys4") == L"stamps"; }));
    }

    COscarControl m_control;
    // Owned here: created in Begin and deleted in TearDown.
    CUvoProgram* m_program = nullptr;
    int m_server = 0;
    unsigned int m_account = 0;
};

std::string PasswordAccount()
{
    // The server knows the password "abcdefgh"; the stored test digest is another one's.
    return "\"password\": \"abcdefgh\"";
}

std::string DigestAccount()
{
    // Uses the digest the test support provides, so the account can sign on without a password
    // being typed first.
    return std::string("\"password_md5\": \"") + kTestDigestHex + "\", " + kDetails;
}

// ---- options ----

TEST_F(UvoPagesTest, TheAccountNameIsNormalisedOrRefused)
{
    // Separators are dropped from a number and an e-mail address is kept whole. A refused name
    // stays in the field as typed, while the account keeps its old one.
    const struct
    {
        const wchar_t* typed;
        const wchar_t* shown;  // the field after the store
        const wchar_t* stored; // the account's name afterwards
    } cases[] = {
        {L"123-456 789", L"123456789", L"123456789"},
        {L"ann.b@mail.test", L"ann.b@mail.test", L"ann.b@mail.test"},
        {L"no digits", L"no digits", L"100001"},
        {L"", L"", L"100001"},
    };
    Begin(DigestAccount(), std::string(), false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Narrow(std::wstring(c.typed)));
        m_program->m_pm->SetStatus(m_account, 0);
        CAccountSettingsDlg dlg(m_account);
        std::wstring shown;
        RunFrame(dlg, [&](HWND frame, HWND bar) {
            HWND name = Item(frame, 1015, 1015);
            TypeInto(name, c.typed);
            ClickSoftKey(bar, 0);
            Sleep(300);
            // Read while the frame is still open, since the right soft key is pressed after the
            // script ends.
            shown = TextOf(name);
        });
        EXPECT_EQ(std::wstring(c.shown), shown);
        EXPECT_EQ(std::wstring(c.stored), std::wstring(m_program->m_pm->GetAccountName(m_account, false).c_str()));
        // Put the number back for the next case.
        CAccountSettingsDlg reset(m_account);
        RunFrame(reset, [&](HWND frame, HWND bar) {
            // The refused cases expect 100001 to be kept, which holds only if the name stored by
            // the case before has been undone.
            TypeInto(Item(frame, 1015, 1015), L"100001");
            ClickSoftKey(bar, 0);
            Sleep(200);
        });
    }
}

TEST_F(UvoPagesTest, ThePasswordIsKeptAsTheDigestOfItsFirstEightCharacters)
{
    Begin(PasswordAccount(), std::string(), false);
    // For the first look the flags start opposite to what is expected, so a look that did not
    // happen fails the checks.
    struct Seen
    {
        std::wstring field;
        bool showEnabled = true;
        bool saveTicked = false;
        int passwordChar = 0;
    };
    // A saved password is shown as the placeholder only, with "Show password" off.
    auto look = [](HWND frame, Seen& seen) {
        HWND field = Item(frame, 1016, 1016);
        seen.field = TextOf(field);
        seen.showEnabled = IsWindowEnabled(Item(frame, 1016, 1017)) != 0;
        seen.saveTicked = SendMessageW(Item(frame, 1016, 1018), BM_GETCHECK, 0, 0) == BST_CHECKED;
        seen.passwordChar = static_cast<int>(SendMessageW(field, EM_GETPASSWORDCHAR, 0, 0));
    };
    Seen first, second;
    CAccountSettingsDlg dlg(m_account);
    RunFrame(dlg, [&](HWND frame, HWND bar) {
        look(frame, first);
        TypeInto(Item(frame, 1016, 1016), L"abcdefghij");
        ClickSoftKey(bar, 0);
        Sleep(200);
    });
    EXPECT_EQ(L"**************", first.field);
    EXPECT_FALSE(first.showEnabled);
    EXPECT_TRUE(first.saveTicked);
    EXPECT_EQ('*', first.passwordChar);
    // The ten characters typed signed on as "abcdefgh".
    m_program->m_pm->SetStatus(m_account, 2);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 2)) << "the digest is not that of the first eight";
    m_program->m_pm->SetStatus(m_account, 0);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 0));

    // Stored untouched: the digest stays, and signs on again.
    CAccountSettingsDlg again(m_account);
    RunFrame(again, [&](HWND frame, HWND bar) {
        // The field now holds the placeholder. Had storing made a digest of those asterisks, the
        // sign-on below would fail.
        look(frame, second);
        ClickSoftKey(bar, 0);
        Sleep(200);
    });
    EXPECT_EQ(L"**************", second.field);
    EXPECT_FALSE(second.showEnabled);
    // Forgets the statuses recorded so far; otherwise the earlier sign-on could satisfy the wait
    // below.
    m_program->m_probe->Clear();
    m_program->m_pm->SetStatus(m_account, 2);
    EXPECT_TRUE(m_program->m_probe->WaitStatus(m_account, 2));
    m_program->m_pm->SetStatus(m_account, 0);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 0));

    // Unticking "Save password" forgets it, and the saved value is gone when the account
    // saves its settings.
    CAccountSettingsDlg forget(m_account);
    Seen third;
    RunFrame(forget, [&](HWND frame, HWND bar) {
        TapCenter(Item(frame, 1018, 1018));
        ClickSoftKey(bar, 0);
        Sleep(200);
    });
    // A new dialog is filled from what was stored, so it shows the saved state and not leftovers
    // of the closed frame.
    CAccountSettingsDlg after(m_account);
    RunFrame(after, [&](HWND frame, HWND) { look(frame, third); });
    EXPECT_EQ(L"", third.field);
    EXPECT_FALSE(third.saveTicked);
    EXPECT_TRUE(third.showEnabled);

    // "Save password" with an empty field saves no password either.
    CAccountSettingsDlg empty(m_account);
    RunFrame(empty, [&](HWND frame, HWND bar) {
        // The box was left unticked by the step before, so the same tap now ticks it.
        TapCenter(Item(frame, 1018, 1018));
        ClickSoftKey(bar, 0);
        Sleep(200);
    });
    Seen fourth;
    CAccountSettingsDlg last(m_account);
    RunFrame(last, [&](HWND frame, HWND) { look(frame, fourth); });
    EXPECT_EQ(L"", fourth.field);
    EXPECT_FALSE(fourth.saveTicked);
}

TEST_F(UvoPagesTest, ConnectionSettingsAreCheckedAndCancelKeepsThem)
{
    // A stored port of 0 stands for the port the test server was given. 99999 cut to 16 bits would
    // be 34463, so it has to be refused and not cut. The accepted case must stay last, because the
    // others expect the starting host and port.
    const struct
    {
        const wchar_t* host;
        const wchar_t* port;
        bool apply; // false: Cancel
        const wchar_t* storedHost;
        unsigned short storedPort;
    } cases[] = {
        {L"login.example.test", L"0", true, L"127.0.0.1", 0},   // port 0 refused
        {L"", L"5190", true, L"127.0.0.1", 0},                  // no host refused
        {L"login.example.test", L"99999", true, L"127.0.0.1", 0}, // beyond 16 bits
        {L"login.example.test", L"6000", false, L"127.0.0.1", 0}, // cancelled
        {L"login.example.test", L"6000", true, L"login.example.test", 6000},
    };
    Begin(DigestAccount(), std::string(), false);
    // Read before the first frame opens, as the port differs from run to run.
    unsigned short loginPort = AccountWord(L"Server port");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Narrow(std::wstring(c.host)) + ":" + Narrow(std::wstring(c.port)));
        CAccountSettingsDlg dlg(m_account);
        int hosts = 0;
        bool enabledBefore = false, disabledAfterMove = false;
        RunFrame(dlg, [&](HWND frame, HWND bar) {
            // The controls are looked up before their tab is shown, which works because
            // EnumChildWindows lists hidden windows too.
            HWND host = Item(frame, 1057, 1001), port = Item(frame, 1057, 1002), move = Item(frame, 1057, 1057);
            ShowTab(1);
            hosts = static_cast<int>(SendMessageW(host, CB_GETCOUNT, 0, 0));
            enabledBefore = IsWindowEnabled(host) && IsWindowEnabled(port);
            // "Move servers" turns the fields off and on again.
            TapCenter(move);
            disabledAfterMove = !IsWindowEnabled(host) && !IsWindowEnabled(port);
            TapCenter(move);
            // The host is a combo box; its first child window is the edit that takes the typing.
            TypeInto(GetWindow(host, GW_CHILD), c.host);
            TypeInto(port, c.port);
            // Without the left soft key, RunFrame's closing key discards what was typed.
            if (c.apply)
            {
                ClickSoftKey(bar, 0);
                Sleep(200);
            }
        });
        EXPECT_EQ(8, hosts);
        EXPECT_TRUE(enabledBefore);
        EXPECT_TRUE(disabledAfterMove);
        EXPECT_EQ(std::wstring(c.storedHost), AccountString(L"Server name"));
        EXPECT_EQ(c.storedPort ? c.storedPort : loginPort, AccountWord(L"Server port"));
    }
}

TEST_F(UvoPagesTest, ChangedDisplayOptionsRedrawWhatShowsThem)
{
    Begin(DigestAccount() + ", \"groups\": [{\"name\": \"Friends\", \"id\": 1, \"buddies\": [{\"name\": "
                            "\"100002\", \"id\": 11}]}]");
    unsigned int buddy = 0;
    // The id stays 0 until the buddy list has arrived, so the assignment also serves as the test.
    ASSERT_TRUE(WaitFor([&]() { return (buddy = m_program->FindContact(m_account, L"100002")) != 0; }));
    // Waits for the buddy's first status notice, which would otherwise be counted as a redraw in
    // the first case.
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Contact status changed", buddy, 1));
    // `check` is the id of the box to tap on the third tab. The cases share one program, so the
    // counts are compared with those taken at the start of each case.
    const struct
    {
        const char* what;
        int check;         // 0: nothing changed
        size_t capLists;   // capability lists sent again
        size_t redraws;    // the online buddy's status posted again
    } cases[] = {
        {"nothing changed", 0, 0, 0},
        {"typing notification", 1141, 1, 0},
        {"clients icons", 1139, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        long from = LogCount();
        size_t before = m_program->m_probe->Named(L"Contact status changed", buddy).size();
        CAccountSettingsDlg dlg(m_account);
        RunFrame(dlg, [&](HWND frame, HWND bar) {
            if (c.check)
            {
                ShowTab(2);
                TapCenter(Item(frame, 1141, c.check));
            }
            ClickSoftKey(bar, 0);
            Sleep(300);
        });
        // Returns at once when no list is expected. Waiting for the count alone would miss one
        // sent too many, so the pause below gives extras time to arrive before the exact
        // comparison.
        WaitFor([&]() { return Frames(from, "02,04").size() >= c.capLists; }, 2000);
        m_program->m_probe->WaitCount(L"Contact status changed", buddy, before + c.redraws, 2000);
        Sleep(300);
        EXPECT_EQ(c.capLists, Frames(from, "02,04").size());
        EXPECT_EQ(before + c.redraws, m_program->m_probe->Named(L"Contact status changed", buddy).size());
    }
}

// ---- own details ----

TEST_F(UvoPagesTest, ChangedDetailsAreSentAsOneSetInfoPerPage)
{
    // The expected TLVs are listed in sending order. In the e-mail's value "0b00" is 11, the ten
    // characters and a closing zero, and one more zero byte follows. Changing one interest sends
    // all four, each with its code first: "6400" is 100.
    const struct
    {
        const char* what;
        std::function<void(HWND frame)> change;
        std::vector<std::pair<long, std::string>> tlvs;
    } cases[] = {
        {"nick only", [](HWND f) { TypeInto(Item(f, 1003, 1003), L"Nicky"); }, {{0x0154, TextValue("Nicky")}}},
        {"e-mail", [](HWND f) { SetWindowTextW(Item(f, 1003, 1006), L"a@test.org"); },
         {{0x015E, "0b00" + Hex("a@test.org") + "0000"}}},
        {"emptied country", [](HWND f) { Select(Item(f, 1007, 1007), 0); }, {{0x01A4, "0000"}}},
        {"interest 2's keywords", [](HWND f) { SetWindowTextW(Item(f, 1036, 1037), L"bikes"); },
         {{0x01EA, "6400" + TextValue("art")},
          {0x01EA, "6500" + TextValue("bikes")},
          {0x01EA, "6600" + TextValue("fans")},
          {0x01EA, "6700" + TextValue("stamps")}}},
        {"cleared birthday",
         [](HWND f) {
             // GDT_NONE empties the date picker. The cleared birthday goes out as three zero words
             // and is not left out.
             SYSTEMTIME t = {};
             SendMessageW(Item(f, 1028, 1032), DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&t));
         },
         {{0x023A, "000000000000"}}},
        {"birthday before 1970",
         [](HWND f) {
             // 1955 is 0x07A3, so the value reads "a307", "0300", "0900": year, month and day as
             // words with the low byte first.
             SYSTEMTIME t = {};
             t.wYear = 1955;
             t.wMonth = 3;
             t.wDay = 9;
             SendMessageW(Item(f, 1028, 1032), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
         },
         {{0x023A, "a30703000900"}}},
        {"gender and a language",
         [](HWND f) {
             // Two changes on the same page share one request: Male goes out as the word 2 and
             // English as 12, which is 0x0c.
             SelectText(Item(f, 1028, 1028), L"Male");
             SelectText(Item(f, 1028, 1046), L"English");
         },
         {{0x017C, "0200"}, {0x0186, "0c00"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh server and program per case, so that a change stored by one case does not count
        // as the old value in the next.
        Begin(DigestAccount());
        FetchOwnDetails();
        // Taken after the fetch, so that the log position lies behind the sign-on and the details
        // request.
        long from = LogCount();
        CAccountDetailsDlg dlg(m_account);
        RunFrame(dlg, [&](HWND frame, HWND bar) {
            c.change(frame);
            ClickSoftKey(bar, 0);
            Sleep(300);
        });
        ASSERT_TRUE(WaitFor([&]() { return !SetInfos(from).empty(); }, 3000)) << "no set-info";
        // The wait above ends at the first request; this pause lets a second one show up, which
        // the count of exactly 1 would then reject.
        Sleep(200);
        std::vector<SetInfo> sent = SetInfos(from);
        ASSERT_EQ(1u, sent.size());
        ASSERT_EQ(c.tlvs.size(), sent[0].tlvs.size());
        for (size_t i = 0; i < c.tlvs.size(); ++i)
        {
            EXPECT_EQ(c.tlvs[i].first, sent[0].tlvs[i].first) << i;
            EXPECT_EQ(c.tlvs[i].second, sent[0].tlvs[i].second) << i;
        }
    }
    // The gender is kept in one byte, as the details replies keep it.
    unsigned char gender = 0;
    // The program of the last case is still running here, so the check depends on the case that
    // selects "Male" staying at the end of the table.
    EXPECT_TRUE(m_program->m_pm->GetAccountByte(m_account, CZavString(L"Uvo: gender"), &gender));
    EXPECT_EQ(2, gender);
}

TEST_F(UvoPagesTest, StoredValuesShowAndOfflineNothingIsSent)
{
    Begin(DigestAccount());
    FetchOwnDetails();
    // The details are fetched online first, as the pages have to show stored values while the
    // account is offline.
    m_program->m_pm->SetStatus(m_account, 0);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 0));
    long from = LogCount();
    std::wstring nick, country, gender, interest;
    SYSTEMTIME birthday = {};
    // Starts as "no date", so the check for GDT_VALID needs the picker to have been read.
    LRESULT hasDate = GDT_NONE;
    CAccountDetailsDlg dlg(m_account);
    RunFrame(dlg, [&](HWND frame, HWND bar) {
        nick = TextOf(Item(frame, 1003, 1003));
        country = TextOf(Item(frame, 1007, 1007));
        gender = TextOf(Item(frame, 1028, 1028));
        interest = TextOf(Item(frame, 1036, 1040));
        hasDate = SendMessageW(Item(frame, 1028, 1032), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&birthday));
        // Typed after the fields were read, so that the nick checked below is still the fetched
        // one.
        TypeInto(Item(frame, 1003, 1003), L"Offline");
        ClickSoftKey(bar, 0);
        Sleep(300);
    });
    EXPECT_EQ(L"Ann", nick);
    EXPECT_EQ(L"Russia", country);
    EXPECT_EQ(L"Female", gender);
    EXPECT_EQ(L"Cars", interest);
    EXPECT_EQ(GDT_VALID, hasDate);
    EXPECT_EQ(1980, birthday.wYear);
    EXPECT_EQ(5, birthday.wMonth);
    EXPECT_EQ(17, birthday.wDay);
    // Gives a late request time to reach the log before it is checked to be empty; the new nick
    // must still be stored locally.
    Sleep(300);
    EXPECT_TRUE(SetInfos(from).empty());
    EXPECT_EQ(L"Offline", AccountString(L"Uvo: nick name"));
}

TEST_F(UvoPagesTest, NoBirthdayShowsNoDateAndSendsNone)
{
    const struct
    {
        const char* what;
        bool online; // online: the server's details hold no birthday (zeros); offline: none fetched
    } cases[] = {{"zeros from the server", true}, {"never fetched", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The birthday fields are left out of the details, but the four interests stay, because
        // FetchOwnDetails waits for the last of them.
        Begin(std::string("\"password_md5\": \"") + kTestDigestHex +
                  "\", \"details\": {\"nick\": \"Ann\", \"interests\": [[100, \"a\"], [101, \"b\"], [102, \"c\"], "
                  "[103, \"stamps\"]]}",
              std::string(), c.online);
        if (c.online)
            FetchOwnDetails();
        long from = LogCount();
        // Starts as "a date is shown", the opposite of what is expected.
        LRESULT shown = GDT_VALID;
        CAccountDetailsDlg dlg(m_account);
        RunFrame(dlg, [&](HWND frame, HWND bar) {
            SYSTEMTIME t = {};
            shown = SendMessageW(Item(frame, 1028, 1032), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
            TypeInto(Item(frame, 1003, 1003), L"Nicky");
            ClickSoftKey(bar, 0);
            Sleep(300);
        });
        EXPECT_EQ(GDT_NONE, shown);
        // The offline case has no server to send to, so the shown date is its whole check.
        if (!c.online)
            continue;
        ASSERT_TRUE(WaitFor([&]() { return !SetInfos(from).empty(); }, 3000));
        Sleep(300);
        std::vector<SetInfo> sent = SetInfos(from);
        ASSERT_EQ(1u, sent.size());
        ASSERT_EQ(1u, sent[0].tlvs.size());
        // The nick's TLV stands alone: the empty date picker must not be taken for a changed
        // birthday.
        EXPECT_EQ(0x0154, sent[0].tlvs[0].first);
    }
}

TEST_F(UvoPagesTest, UntouchedDetailsStoreAsTheyWere)
{
    // Values the pages can hold but not show in full, or not select: confirming the pages
    // after typing only a nick must neither send nor store anything else.
    const std::string longText(300, 'x');
    // A null `key` or `wordKey` skips that check. The 300 characters try the fields' limits, 1234
    // is a country without a list entry, and 31 February is a date the picker cannot take. In each
    // case the control differs from the stored value although nobody touched it.
    const struct
    {
        const char* what;
        std::string details;
        const wchar_t* key; // a string property that must keep its stored value
        std::wstring text;
        const wchar_t* wordKey; // a u16 property that must keep its stored value
        unsigned short word;
    } cases[] = {
        {"about longer than a field", "\"about\": \"" + longText + "\"", L"Uvo: about",
         std::wstring(longText.begin(), longText.end()), nullptr, 0},
        {"long interest keywords", "\"interests\": [[100, \"" + longText + "\"], [101, \"b\"], [102, \"c\"], [103, \"stamps\"]]",
         L"Uvo: interest keys1", std::wstring(longText.begin(), longText.end()), L"Uvo: interest1", 100},
        {"a country the list lacks", "\"country\": 1234", nullptr, L"", L"Uvo: home country code", 1234},
        {"a birthday the picker refuses", "\"birth_year\": 1990, \"birth_month\": 2, \"birth_day\": 31", nullptr, L"",
         L"Uvo: birth year", 1990},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string details = c.details;
        // Adds the interests FetchOwnDetails waits for, unless the case brings its own list, which
        // then has to end with "stamps" as well.
        if (details.find("interests") == std::string::npos)
            details += ", \"interests\": [[100, \"a\"], [101, \"b\"], [102, \"c\"], [103, \"stamps\"]]";
        Begin(std::string("\"password_md5\": \"") + kTestDigestHex + "\", \"details\": {\"nick\": \"Ann\", " +
              details + "}");
        FetchOwnDetails();
        long from = LogCount();
        CAccountDetailsDlg dlg(m_account);
        RunFrame(dlg, [&](HWND frame, HWND bar) {
            TypeInto(Item(frame, 1003, 1003), L"Nicky");
            ClickSoftKey(bar, 0);
            Sleep(300);
        });
        ASSERT_TRUE(WaitFor([&]() { return !SetInfos(from).empty(); }, 3000)) << "no set-info";
        Sleep(400);
        std::vector<SetInfo> sent = SetInfos(from);
        // EXPECT and not ASSERT, so that the stored values below are checked even when the number
        // of requests is wrong. That is why the list is indexed only behind the size test.
        EXPECT_EQ(1u, sent.size());
        if (sent.size() == 1)
        {
            EXPECT_EQ(1u, sent[0].tlvs.size());
            EXPECT_EQ(0x0154, sent[0].tlvs[0].first);
        }
        // Compared as a bool, so that a failure prints the stored text's length and not 300
        // characters.
        if (c.key)
            EXPECT_TRUE(AccountString(c.key) == c.text) << Narrow(AccountString(c.key)).size();
        if (c.wordKey)
            EXPECT_EQ(c.word, AccountWord(c.wordKey));
    }
}

// ---- a contact's details ----

TEST_F(UvoPagesTest, AContactsDetailsShowTheirNamesBirthdayAndLanguages)
{
    Begin(DigestAccount() + ", \"groups\": [{\"name\": \"Friends\", \"id\": 1, \"buddies\": [{\"name\": \"100002\", "
                            "\"id\": 11}, {\"name\": \"100003\", \"id\": 12}]}]");
    // 100002's languages are 12, 0 and 45: the empty slot in the middle leaves no gap in
    // "English;Swedish". 100003 gives no age, which is shown as "0".
    const struct
    {
        const wchar_t* name;
        const wchar_t* nick;
        bool birthday; // a date is shown
        const wchar_t* languages;
        const wchar_t* age;
    } cases[] = {
        {L"100002", L"Bob", true, L"English;Swedish", L"71"},
        {L"100003", L"Cy", false, L"", L"0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Narrow(std::wstring(c.name)));
        unsigned int contact = 0;
        ASSERT_TRUE(WaitFor([&]() { return (contact = m_program->FindContact(m_account, c.name)) != 0; }));
        // Called without a page list, to have the contact's details fetched before the frame
        // opens.
        m_program->m_pm->GetContactDetailsDlgInfo(m_account, contact, nullptr);
        ASSERT_TRUE(WaitFor([&]() { return m_program->ItemString(contact, L"Uvo: nick name") == c.nick; }));
        // The nick is the sign that the reply has come; the pause leaves time for the rest of it.
        Sleep(300);
        std::wstring nick, date, languages, age, interest;
        CContactDetailsDlg dlg(contact);
        RunFrame(dlg, [&](HWND frame, HWND bar) {
            nick = TextOf(Item(frame, 1003, 1003));
            date = TextOf(Item(frame, 1028, 1032));
            languages = TextOf(Item(frame, 1028, 1022));
            age = TextOf(Item(frame, 1028, 1029));
            interest = TextOf(Item(frame, 1036, 1039));
            // The notes are the one thing changed here, and the last check expects them under the
            // contact's own properties.
            SetWindowTextW(Item(frame, 1092, 1040), L"Met at the club");
            ClickSoftKey(bar, 0);
            Sleep(200);
        });
        EXPECT_EQ(std::wstring(c.nick), nick);
        EXPECT_EQ(std::wstring(c.languages), languages);
        EXPECT_EQ(std::wstring(c.age), age);
        if (c.birthday)
        {
            // 9 March 1955, not a day near 1970 nor one of 2091.
            EXPECT_NE(std::wstring::npos, date.find(L"55")) << Narrow(date);
            // Parts of the date are looked for and not the whole text, so the order and the
            // separators of the date format do not matter.
            EXPECT_NE(std::wstring::npos, date.find(L"09")) << Narrow(date);
            EXPECT_EQ(std::wstring::npos, date.find(L"70")) << Narrow(date);
            EXPECT_EQ(L"Cars", interest);
        }
        else
            EXPECT_EQ(L"", date);
        EXPECT_EQ(L"Met at the club", m_program->ItemString(contact, L"Uvo: notes"));
    }
}

// ---- find user ----

TEST_F(UvoPagesTest, EachFindPageWritesItsSearch)
{
    // The details search's TLVs start behind the meta header and its subtype.
    const size_t kSearchTlvs = (6 + 10 + 4 + 2 + 4 + 2 + 2 + 2) * 2;
    // Numbers go out as 32 bits, low byte first: 100002 is 0x000186A2, so "a2860100", and
    // 3000000000 is 0xB2D05E00, so "005ed0b2". 99999999999 does not fit and sends nothing. The
    // details searches end with TLV 0x0230, which is 01 when "online only" is ticked and 00
    // otherwise.
    const struct
    {
        const char* what;
        int page; // the page current at "Search"
        std::function<void(HWND frame)> fill;
        const char* snacSubtype; // "" : nothing is sent
        std::string tlvs;
    } cases[] = {
        {"a number", 0, [](HWND f) { TypeInto(Item(f, 1107, 1107), L"100002"); }, "6905",
         Tlv(0x0136, "a2860100")},
        {"no number", 0, [](HWND) {}, "", ""},
        {"a number above 31 bits", 0, [](HWND f) { SetWindowTextW(Item(f, 1107, 1107), L"3000000000"); }, "6905",
         Tlv(0x0136, "005ed0b2")},
        {"a number past 32 bits", 0, [](HWND f) { SetWindowTextW(Item(f, 1107, 1107), L"99999999999"); }, "", ""},
        {"an e-mail", 1, [](HWND f) { SetWindowTextW(Item(f, 1109, 1109), L"ann@test.org"); }, "7305",
         Tlv(0x015E, TextValue("ann@test.org"))},
        {"the oldest ages, lists untouched", 2,
         [](HWND f) {
             SetWindowTextW(Item(f, 1112, 1112), L"Ann");
             // The eighth entry of the age list becomes two words, "3c00" and "e700", which are 60
             // and 231.
             Select(Item(f, 1112, 1120), 7);
         },
         "5f05", Tlv(0x0154, TextValue("Ann")) + Tlv(0x0168, "3c00e700") + Tlv(0x0230, "00")},
        {"a gender and a middle age", 2,
         [](HWND f) {
             // The gender takes one byte in a search, "01", while the set-info request sends it as
             // a word. The age entry chosen below gives 23 and 29.
             SelectText(Item(f, 1112, 1118), L"Female");
             Select(Item(f, 1112, 1120), 3);
         },
         "5f05", Tlv(0x017C, "01") + Tlv(0x0168, "17001d00") + Tlv(0x0230, "00")},
        {"online only, lists untouched", 3, [](HWND f) { SendMessageW(Item(f, 1131, 1131), BM_CLICK, 0, 0); },
         "5f05", Tlv(0x0230, "01")},
        {"a country", 3, [](HWND f) { SelectText(Item(f, 1131, 1120), L"Russia"); }, "5f05",
         Tlv(0x01A4, "0700") + Tlv(0x0230, "00")},
    };
    Begin(DigestAccount());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        long from = LogCount();
        CFindPagesDlg dlg(m_account);
        RunFrame(dlg, [&](HWND frame, HWND bar) {
            c.fill(frame);
            // Stores what the pages hold. The search itself is started below, after the frame has
            // closed, and is told which page counts.
            ClickSoftKey(bar, 0);
            Sleep(200);
        });
        m_program->m_pm->Search(m_account, static_cast<unsigned int>(c.page));
        // When nothing should be sent there is no event to wait for, so a fixed pause gives a
        // wrong search time to appear.
        if (*c.snacSubtype)
            WaitFor([&]() { return !Frames(from, "15,02").empty(); }, 3000);
        else
            Sleep(400);
        std::vector<std::string> frames = Frames(from, "15,02");
        if (!*c.snacSubtype)
        {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(1u, frames.size());
        // The bytes before the TLVs add up to 32, or 64 hex digits, and the subtype is the last
        // two of them, so it starts at digit 60.
        EXPECT_EQ(c.snacSubtype, frames[0].substr(kSearchTlvs - 4, 4));
        // The whole rest of the frame is compared, so a TLV too many fails as well as a wrong one.
        EXPECT_EQ(c.tlvs, frames[0].substr(kSearchTlvs));
    }
}

} // namespace
