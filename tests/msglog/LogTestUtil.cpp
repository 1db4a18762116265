/*
 * Puts a log view on a real host window, feeds it input and records what it asks for. SetUp
 * empties the function-local static records and installs RecordShellExecute and RecordMenu, so a
 * link or menu opened by the log lands in Opened() or Menus(). A test then adjusts m_settings and
 * calls MakeView, which has to come before the helpers that use m_pView. Tap, Drag and Key pump
 * the message queue before they return, so their effect can be checked straight away.
 */
#include "LogTestUtil.h"

namespace LogTest
{

HostRecord& Host()
{
    static HostRecord record;
    return record;
}

namespace
{
BOOL CALLBACK CountChild(HWND, LPARAM l)
{
    ++*reinterpret_cast<int*>(l);
    return TRUE;
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NEXTDLGCTL)
    {
        Host().nextControl.push_back(wParam);
        return 0;
    }
    if (message == WM_CHAR)
    {
        Host().chars.push_back(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
}

HWND CreateHost(int width, int height)
{
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LogTestHost";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassW(&wc);
        registered = true;
    }
    // One host for every test: destroying a shown top-level window costs Wine seconds. It
    // stands at the top right of the screen, where the other test programs, which share the
    // display, put no window: taps sent there must reach it, and it must cover none of theirs.
    const int x = GetSystemMetrics(SM_CXSCREEN) - width, y = 40;
    static HWND host = nullptr;
    if (!host || !IsWindow(host))
        host = CreateWindowExW(WS_EX_TOPMOST, L"LogTestHost", L"log", WS_POPUP | WS_VISIBLE, x, y, width, height,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Runs on every call: a host made earlier gets the new size and returns to its place, even if
    // a caller moved it.
    SetWindowPos(host, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW);
    return host;
}

std::vector<OpenedLink>& Opened()
{
    static std::vector<OpenedLink> opened;
    return opened;
}

BOOL WINAPI RecordShellExecute(SHELLEXECUTEINFOW* info)
{
    OpenedLink link;
    link.file = info->lpFile ? info->lpFile : L"";
    link.mask = info->fMask;
    // The event stands in for the process handle: it starts unsignalled, so a wait on it behaves
    // as if the program were still running until a test sets it. TearDown closes it.
    link.process = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    info->hProcess = link.process;
    Opened().push_back(link);
    return TRUE;
}

std::vector<ShownMenu>& Menus()
{
    static std::vector<ShownMenu> menus;
    return menus;
}

int& NextMenuChoice()
{
    static int choice = -1;
    return choice;
}

PopupMenuChoice RecordMenu(const CPopupMenu& menu, const RECT&, POINT, int placement, HWND)
{
    ShownMenu shown;
    shown.placement = placement;
    for (int i = 0; i < menu.m_items.GetCount(); ++i)
    {
        const CPopupMenuItem& item = menu.m_items[i];
        shown.texts.push_back(W(item.m_sText));
        shown.commands.push_back(item.m_nCommandId);
        shown.images.push_back(item.m_icons.GetCount() ? item.m_icons[0] : -1);
    }
    Menus().push_back(shown);
    // No menu appears; the caller at once gets the command the test stored in NextMenuChoice(), -1
    // unless changed.
    PopupMenuChoice choice = {nullptr, NextMenuChoice(), nullptr};
    return choice;
}

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT))
    {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h)))
        {
            // Copied before the unlock and the close; the handle stays the clipboard's own and is
            // not freed.
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

std::vector<int> Widths(HWND window, HFONT font, const std::wstring& text)
{
    // One entry more than there are characters: w[0] stays 0, so characters a to b - 1 are w[b] -
    // w[a] wide, and empty text yields a single 0.
    std::vector<int> w(text.size() + 1, 0);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    int fit = 0;
    SIZE size;
    if (!text.empty())
        GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()), 0, &fit, w.data() + 1, &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return w;
}

void LogFixture::SetUp()
{
    Host() = HostRecord();
    Opened().clear();
    Menus().clear();
    NextMenuChoice() = -1;
    m_settings.reset(new CMessageWindowSettings(static_cast<Services::CSettingsStore*>(nullptr)));
    m_settings->CreateFonts();
    m_oldShell = SetLogShellExecute(RecordShellExecute);
    m_oldMenu = SetLogMenuShow(RecordMenu);
}

void LogFixture::TearDown()
{
    // The view was given a plain pointer to the settings, so it is deleted before they are. The
    // host is only forgotten, as CreateHost reuses it for the next test.
    delete m_pView;
    m_pView = nullptr;
    m_hHost = nullptr;
    m_settings.reset();
    EXPECT_EQ(nullptr, GetLogSettings()) << "the log forgets a record that is gone";
    SetLogShellExecute(m_oldShell);
    SetLogMenuShow(m_oldMenu);
    for (const OpenedLink& l : Opened())
        CloseHandle(l.process);
    Pump();
}

void LogFixture::MakeView(int noSmilies, int width, int height)
{
    m_hHost = CreateHost(width, height);
    RECT rc = {0, 0, width, height};
    m_pView = CMessageLogView::Create(m_hHost, rc, m_settings.get(), &m_quotes, noSmilies);
    ASSERT_NE(nullptr, m_pView);
    SetFocus(*m_pView);
    Pump();
}

void LogFixture::SetClientWidth(int width)
{
    RECT w, c;
    GetWindowRect(*m_pView, &w);
    GetClientRect(*m_pView, &c);
    // What borders and a scroll bar take: a window 240 wide with a client width of 225 gives 15,
    // so asking for 200 sets the window to 215.
    int extra = (w.right - w.left) - c.right;
    SetWindowPos(*m_pView, nullptr, 0, 0, width + extra, w.bottom - w.top, SWP_NOZORDER | SWP_NOMOVE);
    m_pView->Relayout();
}

void LogFixture::Add(unsigned kind, const std::wstring& name, const std::wstring& time, const std::wstring& text,
                     int number, int icon)
{
    m_pView->AddEntry(CLogEntryInfo(kind, number, icon, Z(name), Z(time), Z(text)));
}

std::wstring LogFixture::CopyAll()
{
    wchar_t* text = NewLogText();
    m_pView->GetText(text);
    std::wstring out = text;
    FreeLogText(text);
    return out;
}

std::wstring LogFixture::Selected()
{
    wchar_t* text = NewLogText();
    m_pView->GetLog()->AppendSelectedText(text);
    std::wstring out = text;
    FreeLogText(text);
    return out;
}

void LogFixture::Tap(POINT p)
{
    // Both messages are queued before either is handled, so a message loop run inside the
    // button-down handler would find the release waiting.
    PostMessageW(*m_pView, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(*m_pView, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
}

void LogFixture::Drag(const std::vector<POINT>& path)
{
    // path needs at least one point. Its last point serves as both the final move and the release,
    // and a single point makes a tap.
    PostMessageW(*m_pView, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(path[0].x, path[0].y));
    for (size_t i = 1; i < path.size(); ++i)
        PostMessageW(*m_pView, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(path[i].x, path[i].y));
    PostMessageW(*m_pView, WM_LBUTTONUP, 0, MAKELPARAM(path.back().x, path.back().y));
    Pump();
}

void LogFixture::Key(int key)
{
    // Sent straight to the window, so TranslateMessage makes no WM_CHAR from it and the keyboard
    // state does not change; a held modifier is set with SetKeyHeld.
    SendMessageW(*m_pView, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    Pump();
}

void LogFixture::SetKeyHeld(int key, bool held)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    // The high bit marks a key as down. It stays set for this thread until a call with held false,
    // so a test that holds a key also has to let it go.
    keys[key] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

POINT LogFixture::Caret()
{
    POINT p;
    HDC dc = GetDC(*m_pView);
    m_pView->GetLog()->MoveCaret(p, CARET_REPORT, dc);
    ReleaseDC(*m_pView, dc);
    return p;
}

int LogFixture::ChildWindows()
{
    int count = 0;
    // EnumChildWindows goes down into children of children, so nested windows are counted too.
    EnumChildWindows(*m_pView, CountChild, reinterpret_cast<LPARAM>(&count));
    return count;
}

} // namespace LogTest
