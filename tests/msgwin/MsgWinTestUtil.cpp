/*
 * Starts the core services once for the whole test program and gives each test a host that takes
 * the main window's place. A bus event enters CHost::OnEvent, is copied to the heap and posted to
 * the host window, and HostProc passes it to OnGuiEvent, which records it and updates the tab.
 * Sends and typing go the other way, from the message window through the observer methods to the
 * protocols manager. The plug-in, world and recorded menus are shared by the tests, so
 * WindowFixture::SetUp resets them. A test calls MakeWindow before Open, and TearDown deletes the
 * window before its host.
 */
#include "MsgWinTestUtil.h"
#include <time.h>
#include "ContactListData.h"
#include "CoreServices.h"
#include "EventArg.h"
#include "ProtocolsManager.h"
#include "ServiceGuids.h"

namespace MsgWinTest
{

namespace
{
// The step through void* lets one template serve every function pointer type. A name the module
// does not export leaves the target null, which SetUp checks for after the three calls.
template <class T>
void Bind(HMODULE module, T& target, const char* name)
{
    target = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

CGlobalSettings* s_pGlobal = nullptr;

// The core services once for the whole program, as the program runs them.
class CCoreEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The result is ignored, so a first run with no settings file goes on the same way.
        DeleteFileW((AppDir() + L"settings.zav").c_str());
        CreateCoreServices();
        s_pGlobal = new CGlobalSettings();
        SetGlobalSettings(s_pGlobal);
        BroadcastLoaded();
        ASSERT_NE(nullptr, Plugin().module) << "the test plug-in is not in the Protos tree";
        Bind(Plugin().module, ThePeer().actAsPeer, "TestProto_ActAsPeer");
        Bind(Plugin().module, ThePeer().deliver, "TestProto_Deliver");
        Bind(Plugin().module, ThePeer().postTyping, "TestProto_PostTyping");
        ASSERT_TRUE(ThePeer().actAsPeer && ThePeer().deliver && ThePeer().postTyping);
        World& world = TheWorld();
        world.account = g_pProtocolsManager->CreateAccount(GUID_ProtoUvo);
        ASSERT_NE(0u, world.account);
        // Status 2 is the lowest that CHost::OnSendMessage accepts; below it a send is refused.
        Plugin().setStatus(world.account, 2);
        // By reference, so that the new ids land in the World record the tests read.
        for (unsigned int& contact : world.contacts)
        {
            contact = g_pContactListData->AddContact(world.account, 0);
            ASSERT_NE(0u, contact);
        }
        ThePeer().actAsPeer(1);
    }

    void TearDown() override
    {
        ThePeer().actAsPeer(0);
        // The settings outlive the services: the global pointer is cleared only after the services
        // are gone, and the object is deleted only once that pointer no longer leads to it.
        DestroyCoreServices();
        SetGlobalSettings(nullptr);
        delete s_pGlobal;
        s_pGlobal = nullptr;
    }
};

// The initialiser runs before main, which registers the environment in time for the test run.
// Googletest owns the object from here on and deletes it itself.
testing::Environment* const s_core = testing::AddGlobalTestEnvironment(new CCoreEnvironment);

const wchar_t kHostClass[] = L"MsgWinTestHost";
} // namespace

// One bus event on its way from OnEvent to OnGuiEvent. Message events fill `message` and `contact`
// and leave `value` at 0; the others carry two numbers. Whoever takes the posted message off the
// queue deletes the record.
struct BusEvent
{
    std::wstring name;
    unsigned int contact = 0;
    unsigned int value = 0;
    CMessageRecord message;
};

Peer& ThePeer()
{
    static Peer s_peer;
    return s_peer;
}

World& TheWorld()
{
    static World s_world;
    return s_world;
}

// Each round empties the queue before it asks `done`, so the condition sees the effect of all
// messages handled so far. At the time limit `done` is asked once more, and a condition that has
// just come true still counts.
bool PumpUntil(const std::function<bool()>& done, DWORD ms)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done())
            return true;
        // Unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
        // present count of 0x10 give 0x20, or 32 ms.
        if (GetTickCount() - start > ms)
            return done();
        // With no handles this waits for input alone. The 10 ms limit makes sure that a condition
        // changed by another thread, without a message, is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms)
{
    // The condition never holds, so the full time is always spent pumping.
    PumpUntil([] { return false; }, ms);
}

void TypeText(const std::wstring& text)
{
    // KEYEVENTF_UNICODE sends the UTF-16 unit itself in wScan, with wVk left 0, so the text does
    // not depend on the keyboard layout. The input goes to the window with the focus in the
    // foreground, which must therefore be the one under test. Pumping after each character lets it
    // arrive before the next.
    for (wchar_t c : text)
    {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wScan = in[1].ki.wScan = c;
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        PumpFor(20);
    }
}

void PressKey(WORD key)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = key;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    PumpFor(50);
}

std::vector<std::wstring> Requests(const wchar_t* name)
{
    std::vector<std::wstring> out;
    // The bar belongs to the prefix so that a name matches only as a whole: "Send" finds
    // "Send|5|hi" and returns "5|hi", but passes over "SendFile|5".
    std::wstring prefix = std::wstring(name) + L"|";
    for (const std::wstring& line : Plugin().LinesOf(TheWorld().account))
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

// ---- Menus ----

bool ShownMenu::Has(const std::wstring& text) const
{
    for (const std::wstring& t : texts)
        if (t == text)
            return true;
    return false;
}

// Null means either that no item has this text or that the item has no sub-menu. The pointer leads
// into this record and is good only as long as the record lives; Menus().clear() ends it.
const std::vector<std::wstring>* ShownMenu::SubMenu(const std::wstring& text) const
{
    for (const auto& sub : subMenus)
        if (sub.first == text)
            return &sub.second;
    return nullptr;
}

std::vector<ShownMenu>& Menus()
{
    static std::vector<ShownMenu> s_menus;
    return s_menus;
}

int& NextChoice()
{
    static int s_choice = -1;
    return s_choice;
}

// Takes the place of the real popup through the menu hook. It returns at once without waiting for
// the user, so a test must set NextChoice before the action that opens the menu.
PopupMenuChoice RecordMenu(const CPopupMenu& menu, const RECT& bounds, POINT anchor, int placement, HWND /*owner*/)
{
    ShownMenu shown;
    shown.anchor = anchor;
    shown.bounds = bounds;
    shown.placement = placement;
    for (int i = 0; i < menu.m_items.GetCount(); ++i)
    {
        CPopupMenuItem item = menu.m_items[i];
        // A separator gets a text of its own so that `texts` and `commands` stay parallel, index
        // for index.
        std::wstring text = item.m_nKind == CPopupMenuItem::KIND_SEPARATOR ? L"-" : std::wstring(item.m_sText.c_str());
        shown.texts.push_back(text);
        shown.commands.push_back(item.m_nCommandId);
        // Sub-menus are recorded one level deep; an item inside one leaves only its text.
        if (item.m_nKind == CPopupMenuItem::KIND_SUBMENU && item.m_pSubMenu)
        {
            std::vector<std::wstring> sub;
            for (int k = 0; k < item.m_pSubMenu->m_items.GetCount(); ++k)
            {
                CPopupMenuItem inner = item.m_pSubMenu->m_items[k];
                sub.push_back(inner.m_sText.c_str());
            }
            shown.subMenus.push_back({text, sub});
        }
    }
    Menus().push_back(shown);
    PopupMenuChoice choice = PopupMenuNothingChosen();
    choice.commandId = NextChoice();
    // The choice serves one menu only. Without the reset the next menu in the test would return
    // the same command.
    NextChoice() = -1;
    return choice;
}

// ---- CHost ----

CHost::CHost()
{
    // The window class lasts as long as the process, while each test makes a new host, so it is
    // registered once.
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kHostClass;
        RegisterClassW(&wc);
        registered = true;
    }
    // `this` travels as the creation parameter, and HostProc stores it on WM_NCCREATE. The window
    // must exist before the subscriptions below, because OnEvent posts to it.
    m_hWnd = CreateWindowExW(0, kHostClass, L"Main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleW(nullptr), this);
    m_nListener = g_ServicesManager.CreateListener(this, CZavString(L"GUI"));
    const struct
    {
        ZAV_GUID owner;
        const wchar_t* name;
    } events[] = {{GUID_ProtocolsManager, L"Message sent"},
                  {GUID_ContactList, L"Message received"},
                  {GUID_ContactList, L"Message ack received"},
                  {GUID_ContactList, L"Typing notification"}};
    for (const auto& e : events)
        m_subscriptions.push_back(g_ServicesManager.Subscribe(e.owner, CZavString(e.name), m_nListener));
}

CHost::~CHost()
{
    // Subscriptions and listener go before the window, since OnEvent needs m_hWnd as its target.
    for (unsigned int s : m_subscriptions)
        g_ServicesManager.Unsubscribe(s);
    g_ServicesManager.DestroyListener(m_nListener);
    DestroyWindow(m_hWnd);
    // Events posted before the listener went are dropped with the window.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_BUS_EVENT, WM_BUS_EVENT, PM_REMOVE))
        delete reinterpret_cast<BusEvent*>(msg.lParam);
}

LRESULT CALLBACK CHost::HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    // Null for a message that arrives before WM_NCCREATE has stored the pointer.
    CHost* self = reinterpret_cast<CHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_BUS_EVENT)
    {
        BusEvent* event = reinterpret_cast<BusEvent*>(lParam);
        if (self)
            self->OnGuiEvent(event);
        delete event;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

unsigned int CHost::OnEvent(const ZAV_GUID& /*sender*/, const CZavString& name, CEventArg* arg1, CEventArg* arg2)
{
    // The record must be on the heap: the GUI thread reads it after this call has returned. A
    // successful post hands it to the queue; a failed one leaves it to be deleted here.
    BusEvent* event = new BusEvent;
    event->name = std::wstring(CZavString(name).c_str());
    if (event->name == L"Message sent" || event->name == L"Message received")
    {
        if (arg2)
            event->message = static_cast<CEventArgMessage*>(arg2)->m_message;
        // The contact comes from the message record, but for a received message the first
        // argument, when given, takes precedence.
        event->contact = event->message.m_nContact;
        if (event->name == L"Message received" && arg1)
            event->contact = static_cast<CEventArgInt*>(arg1)->m_nValue;
    }
    else
    {
        event->contact = arg1 ? static_cast<CEventArgInt*>(arg1)->m_nValue : 0;
        event->value = arg2 ? static_cast<CEventArgInt*>(arg2)->m_nValue : 0;
    }
    // The window is touched on the GUI thread only.
    if (!PostMessageW(m_hWnd, WM_BUS_EVENT, 0, reinterpret_cast<LPARAM>(event)))
        delete event;
    return 0;
}

void CHost::OnGuiEvent(BusEvent* event)
{
    // A typing event for contact 7 with value 1 is recorded as "Typing notification|7|1", a
    // received "hi" as "Message received|7|0|hi". Two 32-bit numbers and their bars take at most
    // 22 characters, well within the buffer.
    wchar_t line[64];
    swprintf(line, 64, L"|%u|%u", event->contact, event->value);
    std::wstring text = event->message.m_sText.c_str();
    m_events.push_back(event->name + line + (text.empty() ? L"" : L"|" + text));
    // Null until MakeWindow has finished and again during TearDown; events are then recorded but
    // change no tab.
    CMessageWindow* window = m_pWindow;
    if (!window)
        return;
    unsigned int contact = event->contact;
    // A fixed time keeps the log text independent of the clock.
    CZavString time(L"(12:00)");
    if (event->name == L"Message sent")
    {
        if (window->HasTab(contact))
            window->AddMessage(contact, CLogEntryInfo(CLogEntryInfo::KindOutgoing, event->message.m_nMessageId, 23,
                                                      window->GetYourName(), time, event->message.m_sText));
    }
    else if (event->name == L"Message received")
    {
        if (window->HasTab(contact))
            window->AddMessage(contact, CLogEntryInfo(CLogEntryInfo::KindIncoming, 0, 22, CZavString(L"Peer"), time,
                                                      event->message.m_sText));
        else
            m_waiting.push_back({contact, text});
    }
    else if (event->name == L"Message ack received")
    {
        TMessageAck ack = {event->value, 0, 24};
        if (window->HasTab(contact))
            window->AckMessage(contact, ack);
    }
    else if (event->name == L"Typing notification" && window->HasTab(contact))
    {
        CZavArray<int> icons(10);
        // Here 0 means typing, and any other value brings the status image back.
        icons.Add(event->value == 0 ? kTypingImage : kStatusImage);
        window->SetTabIcons(contact, icons);
    }
}

int CHost::OnSendMessage(CMessageWindow* /*window*/, unsigned int contactId, const CZavString& text)
{
    unsigned int account = g_pContactListData->GetItemAccount(contactId);
    // Starts at 0 so that a status left unset counts as too low and the send is refused.
    unsigned int status = 0;
    g_pProtocolsManager->GetStatus(account, &status);
    if (status < 2)
        return 0;
    CMessageRecord message;
    message.m_nContact = contactId;
    // Ids begin at 1 and restart with each host, that is, with each test.
    message.m_nMessageId = ++m_nCounter;
    message.m_nIcon = 23;
    message.m_time = CZavTime(static_cast<unsigned int>(time(nullptr)));
    message.m_sText = text;
    // No log entry is added here; OnGuiEvent adds it when "Message sent" comes over the bus.
    g_pProtocolsManager->SendMessage(account, &message, false);
    m_sent.push_back(CZavString(text).c_str());
    return 1;
}

void CHost::OnInitMessageMenu(CMessageWindow* /*window*/, unsigned int contactId, CPopupMenu& menu)
{
    g_pProtocolsManager->InitMessageWindowMenu(g_pContactListData->GetItemAccount(contactId), contactId, &menu);
}

void CHost::OnMessagesSeen(CMessageWindow* /*window*/, unsigned int contactId)
{
    m_seen.push_back(contactId);
}

void CHost::OnShowContactDetails(CMessageWindow* /*window*/, unsigned int contactId)
{
    m_details.push_back(contactId);
}

void CHost::OnTyping(CMessageWindow* /*window*/, unsigned int contactId, int state)
{
    m_typing.push_back(state);
    // The page's 0 (typing) is the request's 1 (begun).
    g_pProtocolsManager->TypingNotification(g_pContactListData->GetItemAccount(contactId), contactId,
                                            state == 0 ? 1 : 0);
}

// ---- WindowFixture ----

void WindowFixture::SetUp()
{
    m_oldMenu = SetMessageMenuShow(RecordMenu);
    Menus().clear();
    NextChoice() = -1;
    Plugin().clearLog();
    Plugin().setStatus(TheWorld().account, 2);
    m_host.reset(new CHost());
}

void WindowFixture::MakeWindow(const std::function<void(CMessageWindowSettings&)>& prepare)
{
    CMessageWindow* window = new CMessageWindow(m_host.get());
    // The store keeps what earlier windows wrote: every test starts from the same values.
    CMessageWindowSettings& s = window->GetSettings();
    s.m_nMaxLine = 3;
    s.m_bShowSendButton = 1;
    s.m_bSendOnEnter = 1;
    s.m_bTypingNotify = 1;
    s.m_bShowToolbar = 1;
    s.m_bShowToolbarSmilies = 1;
    s.m_bShowToolbarSend = 1;
    s.m_bSendRepliesImmediately = 0;
    s.m_bRepliesInContextMenu = 0;
    s.m_bVolumeForScroll = 0;
    s.m_bCompactPicker = 0;
    s.m_nLeftSoftKey = 3;
    s.m_nRightSoftKey = 2;
    s.ResetReplies();
    // Runs after the defaults, so its values win, and before Create, so the window is built with
    // them.
    if (prepare)
        prepare(window->GetSettings());
    ASSERT_NE(nullptr, window->Create(m_host->hwnd()));
    m_pWindow = window;
    m_host->m_pWindow = window;
    PumpFor(50);
}

void WindowFixture::TearDown()
{
    // Cleared before the delete, so that events still queued, which the pumping below hands out,
    // find no window to touch.
    if (m_host)
        m_host->m_pWindow = nullptr;
    delete m_pWindow;
    m_pWindow = nullptr;
    PumpFor(20);
    m_host.reset();
    SetMessageMenuShow(m_oldMenu);
}

void WindowFixture::Open(int which, const wchar_t* caption)
{
    // `which` counts from 0 and the name from 1: Open(0) shows "Contact 1". Only a null caption
    // selects this name; an empty one is used as it is.
    wchar_t name[32];
    swprintf(name, 32, L"Contact %d", which + 1);
    CZavArray<int> icons(10);
    icons.Add(CHost::kStatusImage);
    m_pWindow->OpenTab(Contact(which), CZavString(caption ? caption : name), icons);
    m_pWindow->ActivateTab(Contact(which));
    m_pWindow->SetVisible(true);
    PumpFor(30);
}

std::wstring WindowFixture::InputText(int which)
{
    CChatPage* page = Page(which);
    // A text of its own keeps a missing page apart from an empty input box.
    if (!page)
        return L"<no page>";
    wchar_t text[512] = {};
    GetWindowTextW(page->GetInput(), text, 512);
    return text;
}

} // namespace MsgWinTest
