// The main window's side of the bus: the "GUI" listener's events, the hand-offs to the GUI
// thread, chats with their pending messages, and the message window's requests.
#include "MainWnd.h"
#include "CoreServices.h"
#include "ProtocolsManager.h"
#include "ContactListData.h"
#include "ContactListCtrl.h"
#include "UIResources.h"
#include "Notifications.h"
#include "Alerts.h"
#include "AntiSpamBot.h"
#include "ProgramTexts.h"
#include "TabbedDlg.h"
#include "TrayIcon.h"
#include "UpdateCheck.h"
#include "History.h"
#include "PluginEventArgs.h"
#include "SearchDlg.h"

namespace
{
// The events the listener hands to the GUI thread as deferred work, by index.
enum
{
    // These numbers double as indexes into kDeferred, so a new event goes in at the same position
    // in both lists, ahead of EvDeferredCount, which sizes the table.
    EvAdded,
    EvDeleted,
    EvMoved,
    EvStatusChanged,
    EvAddStatusButton,
    EvStatusButtonChanged,
    EvRemoveStatusButton,
    EvWarning,
    EvContactDelete,
    EvContactStatusChanged,
    EvContactChanged,
    EvMessageAck,
    EvTyping,
    EvDeferredCount
};

// OnEvent compares the name alone and takes the first match, so two rows may not share a name even
// when their owners differ.
struct DeferredName
{
    const ZAV_GUID* owner;
    const wchar_t* name;
};
const DeferredName kDeferred[EvDeferredCount] = {
    {&GUID_ProtocolsManager, BusName::Added},
    {&GUID_ProtocolsManager, BusName::Deleted},
    {&GUID_ProtocolsManager, BusName::Moved},
    {&GUID_ProtocolsManager, BusName::StatusChanged},
    {&GUID_ProtocolsManager, BusName::AddStatusButton},
    {&GUID_ProtocolsManager, BusName::StatusButtonChanged},
    {&GUID_ProtocolsManager, BusName::RemoveStatusButton},
    {&GUID_ProtocolsManager, BusName::Warning},
    {&GUID_ContactList, BusName::ContactDelete},
    {&GUID_ContactList, BusName::ContactStatusChanged},
    {&GUID_ContactList, BusName::ContactChanged},
    {&GUID_ContactList, BusName::MessageAckReceived},
    {&GUID_ContactList, BusName::TypingNotification},
};

// The cast is unchecked: the caller must know from the event that this argument is an int one.
// Null reads as 0, the id that RunDeferred takes for the global status.
unsigned int IntOf(CEventArg* arg)
{
    return arg ? static_cast<CEventArgInt*>(arg)->m_nValue : 0;
}

// Here the int's value is itself the address of an object belonging to the sender. It is used for
// an event answered inside the call, while that object is still there, and not for the posted
// ones.
template <class T>
T* AddressOf(CEventArg* arg)
{
    return arg ? reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg)->m_nValue)) : nullptr;
}

// Paired with Let. Defer holds both arguments, and whoever consumes or discards the posted message
// lets them go; null is accepted because an event may come without arguments.
void Hold(CEventArg* arg)
{
    if (arg)
        CEventArg::AddRef(arg, 1);
}

void Let(CEventArg* arg)
{
    if (arg)
        CEventArg::Release(arg);
}

// The number given to the constructor is not a count: the array starts empty and grows through
// Add. An empty stack passes 1 instead of 0 and still gives an empty list.
CZavArray<int> ToIcons(const CImageStack& stack)
{
    CZavArray<int> icons(stack.GetCount() ? stack.GetCount() : 1);
    for (int i = 0; i < stack.GetCount(); ++i)
        icons.Add(static_cast<int>(stack[i]));
    return icons;
}

CZavString TimeText(const CZavTime& time)
{
    return CZavString(L"(") + time.ToString(CZavString(L"%c")) + CZavString(L")");
}

// Has the plain callback form that StartUpdateCheck takes. The untyped context must be the
// CNotificationManager pointer itself, as RunDeferred passes it, because the cast back cannot
// check it.
void AnnounceNewBuild(void* notifications, unsigned int build)
{
    static_cast<CNotificationManager*>(notifications)->ShowNewVersion(static_cast<int>(build));
}

const unsigned int kIconIncoming = 22;
const unsigned int kIconOutgoing = 23;
const unsigned int kIconDelivered = 24;
const unsigned int kIconOffline = 25;
const unsigned int kIconTyping = 47;
} // namespace

// One deferred event: which one, and a reference on each argument.
struct CMainWnd::CDeferredEvent
{
    // A posted message has room for two values and these events need three, so the index travels
    // with the arguments in a heap record. Whoever takes the message off the queue lets both
    // arguments go and deletes the record.
    int m_nEvent;
    CEventArg* m_pArg1;
    CEventArg* m_pArg2;
};


// Does nothing unless the dialog is open on this very account, so an answer for another account
// does not reload the pages being looked at.
void RefreshAccountDlg(unsigned int accountId)
{
    if (g_pAccountDetailsDlg && g_pAccountDetailsDlg->m_nAccountId == accountId)
        g_pAccountDetailsDlg->LoadPages();
}

// ---- The listener ----

unsigned int CMainWnd::OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2)
{
    (void)sender;
    if (name == CZavString(BusName::Loaded))
        return 0;
    // This event and the next one need their result before the call returns, so they are handled
    // right here. The events further down are posted to the window and answered with 0 at once.
    if (name == CZavString(BusName::InitStatusInfo))
    {
        FillGlobalStatusList(AddressOf<CZavString>(arg1), AddressOf<CZavArray<CStatusInfo>>(arg2));
        return 0;
    }
    if (name == CZavString(BusName::MessageFromNILReceived))
    {
        // Without a UI or a message there is nothing to check and the answer is a fixed 1;
        // otherwise the result of Check goes back to the sender unchanged.
        if (!m_pUI || !arg2)
            return 1;
        return m_pUI->AntiSpam()->Check(IntOf(arg1), static_cast<CEventArgMessage*>(arg2)->m_message);
    }
    struct Forward
    {
        const wchar_t* name;
        UINT message;
    };
    // These five have window messages of their own, with the two arguments in wParam and lParam,
    // so they need no record. The index -1 passed to Defer for them is not used.
    const Forward forwards[] = {{BusName::MessageSent, WM_ZAV_MESSAGE_SENT},
                                {BusName::MessageReceived, WM_ZAV_MESSAGE_RECEIVED},
                                {BusName::SearchResult, WM_ZAV_SEARCH_RESULT},
                                {BusName::DetailsReceived, WM_ZAV_DETAILS_RECEIVED},
                                {BusName::ContactDetailsReceived, WM_ZAV_CONTACT_DETAILS}};
    for (const Forward& forward : forwards)
        if (name == CZavString(forward.name))
        {
            Defer(forward.message, -1, arg1, arg2);
            return 0;
        }
    // The position found is the Ev number that RunDeferred switches on. A name in neither table
    // falls through and returns 0.
    for (int i = 0; i < EvDeferredCount; ++i)
        if (name == CZavString(kDeferred[i].name))
        {
            Defer(WM_ZAV_DEFERRED_EVENT, i, arg1, arg2);
            return 0;
        }
    return 0;
}

// The references are taken before posting because the GUI thread may handle the message, and let
// the arguments go, before PostMessageW has even returned here.
void CMainWnd::Defer(UINT message, int eventIndex, CEventArg* arg1, CEventArg* arg2)
{
    Hold(arg1);
    Hold(arg2);
    BOOL posted;
    if (message == WM_ZAV_DEFERRED_EVENT)
    {
        CDeferredEvent* record = new CDeferredEvent{eventIndex, arg1, arg2};
        posted = PostMessageW(m_hWnd, message, 0, reinterpret_cast<LPARAM>(record));
        if (!posted)
            delete record;
    }
    else
        posted = PostMessageW(m_hWnd, message, reinterpret_cast<WPARAM>(arg1), reinterpret_cast<LPARAM>(arg2));
    // A message that was not posted will reach no handler, so the references taken above are given
    // back here; otherwise they would leak.
    if (!posted)
    {
        Let(arg1);
        Let(arg2);
    }
}

// Gives back the references of messages still waiting in the queue. PeekMessageW sees the calling
// thread's messages, so this has to run on the thread that owns the window.
void CMainWnd::DropDeferred()
{
    MSG msg;
    // The range is taken by number: a message numbered between these two must carry CEventArg
    // pointers or null in both parameters, or Let would be called on something else.
    while (PeekMessageW(&msg, nullptr, WM_ZAV_MESSAGE_SENT, WM_ZAV_CONTACT_DETAILS, PM_REMOVE))
    {
        Let(reinterpret_cast<CEventArg*>(msg.wParam));
        Let(reinterpret_cast<CEventArg*>(msg.lParam));
    }
    while (PeekMessageW(&msg, nullptr, WM_ZAV_DEFERRED_EVENT, WM_ZAV_DEFERRED_EVENT, PM_REMOVE))
    {
        CDeferredEvent* record = reinterpret_cast<CDeferredEvent*>(msg.lParam);
        Let(record->m_pArg1);
        Let(record->m_pArg2);
        delete record;
    }
}

// ---- The GUI thread ----

long CMainWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // These two are meaningful for the five forwarded messages. In the other cases the parameters
    // hold a record or plain numbers, and the pointers are left unread.
    CEventArg* arg1 = reinterpret_cast<CEventArg*>(wParam);
    CEventArg* arg2 = reinterpret_cast<CEventArg*>(lParam);
    switch (message)
    {
    case WM_ZAV_SELECTION_CHANGED:
        UpdateSoftKeys(false);
        break;
    case WM_ZAV_MESSAGE_SENT:
        OnMessageSent(arg1, arg2);
        Let(arg1);
        Let(arg2);
        break;
    case WM_ZAV_MESSAGE_RECEIVED:
        OnMessageReceived(arg1, arg2);
        Let(arg1);
        Let(arg2);
        break;
    case WM_ZAV_SEARCH_RESULT:
        OnSearchResultEvent(IntOf(arg1), arg2);
        Let(arg1);
        Let(arg2);
        break;
    case WM_ZAV_DETAILS_RECEIVED:
        RefreshAccountDlg(IntOf(arg1));
        Let(arg1);
        Let(arg2);
        break;
    case WM_ZAV_CONTACT_DETAILS:
        // The contact's id comes in the second argument here, while the account event above has
        // its id in the first.
        if (g_pContactDetailsDlg && g_pContactDetailsDlg->m_nContactId == IntOf(arg2))
            g_pContactDetailsDlg->LoadPages();
        Let(arg1);
        Let(arg2);
        break;
    case WM_ZAV_DEFERRED_EVENT:
    {
        // RunDeferred reads out of the arguments, so they are let go after it returns, and the
        // record that holds their pointers is deleted last.
        CDeferredEvent* record = reinterpret_cast<CDeferredEvent*>(lParam);
        RunDeferred(record->m_nEvent, record->m_pArg1, record->m_pArg2);
        Let(record->m_pArg1);
        Let(record->m_pArg2);
        delete record;
        break;
    }
    case WM_ZAV_TRAY_NOTIFY:
        OnTrayNotify(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
        break;
    default:
        break;
    }
    return 1;
}

// The first argument is an account id for the ProtocolsManager events and a contact id for the
// ContactList ones. The tab flag is worked out for both but used just in the contact cases, where
// the id can name a tab.
void CMainWnd::RunDeferred(int eventIndex, CEventArg* arg1, CEventArg* arg2)
{
    unsigned int id = IntOf(arg1);
    CMessageWindow* window = m_pMessageWindow;
    bool tab = window && window->HasTab(id);
    switch (eventIndex)
    {
    case EvAdded:
        if (m_pStatusBar)
            m_pStatusBar->AddAccount(id);
        break;
    case EvDeleted:
        if (m_pStatusBar)
            m_pStatusBar->RemoveAccount(id);
        break;
    case EvMoved:
        if (m_pStatusBar)
            m_pStatusBar->MoveAccount(id, static_cast<int>(IntOf(arg2)));
        break;
    case EvStatusChanged:
    {
        if (!arg2)
            break;
        const CStatusInfo& info = static_cast<CEventArgStatusInfo*>(arg2)->m_info;
        // An account's own status changes the first button of that account and nothing else. Id 0
        // stands for the global status, which also drives the tray icon and the update check
        // below.
        if (id)
        {
            if (m_pStatusBar)
                m_pStatusBar->SetButton(id, 0, info.m_images);
            break;
        }
        if (m_pStatusBar)
            m_pStatusBar->SetGlobalButton(0, info.m_images);
        UpdateTrayIcon();
        // The check waits for an online global status, so going offline does not start one even
        // when it is due.
        if (info.m_nStatus >= STATUS_ONLINE && IsUpdateCheckDue() && m_pUI)
            StartUpdateCheck(AnnounceNewBuild, m_pUI->Notifications());
        break;
    }
    case EvAddStatusButton:
        if (m_pStatusBar && arg2)
            m_pStatusBar->AddButton(id, static_cast<CEventArgArray*>(arg2)->m_values);
        break;
    case EvStatusButtonChanged:
        if (m_pStatusBar && arg2)
        {
            CEventArgIdArray* button = static_cast<CEventArgIdArray*>(arg2);
            m_pStatusBar->SetButton(id, static_cast<int>(button->m_nId), button->m_values);
        }
        break;
    case EvRemoveStatusButton:
        if (m_pStatusBar)
            m_pStatusBar->RemoveButton(id, static_cast<int>(IntOf(arg2)));
        break;
    case EvWarning:
        if (m_pUI && arg2)
            m_pUI->Notifications()->ShowWarning(static_cast<CEventArgString*>(arg2)->m_sText);
        break;
    case EvContactDelete:
        if (tab)
            window->CloseTab(id);
        // A deleted contact's waiting messages and unread mark go with it; left behind, the
        // mark would keep its folder blinking for good.
        for (int i = m_pending.GetCount() - 1; i >= 0; --i)
            if (m_pending[i].m_nContact == id)
                m_pending.RemoveAt(i);
        if (m_pContactList)
            m_pContactList->MarkSeen(id);
        break;
    case EvContactStatusChanged:
        if (tab && arg2)
        {
            // A tab shows the first of the contact's status stacks; a status without stacks gives
            // an empty icon list.
            const CContactStatusInfo& info = static_cast<CEventArgContactStatusInfo*>(arg2)->m_info;
            window->SetTabIcons(id, ToIcons(info.m_statusIcons.GetCount() ? info.m_statusIcons[0] : CImageStack()));
        }
        break;
    case EvContactChanged:
        if (tab)
            window->SetTabCaption(id, Alias(id));
        break;
    case EvMessageAck:
        if (tab)
        {
            // An acknowledgement for a contact without an open tab is dropped: nothing here keeps
            // it for a tab opened later.
            TMessageAck ack = {IntOf(arg2), 0, kIconDelivered};
            window->AckMessage(id, ack);
        }
        break;
    case EvTyping:
        if (tab)
        {
            // Just the low byte is tested, and 0 means typing has begun: 0x100 gives the typing
            // icon, 0x101 brings the status icons back. The request sent by OnTyping has the
            // opposite sense.
            if ((IntOf(arg2) & 0xFF) == 0)
            {
                CImageStack typing;
                typing.Add(kIconTyping);
                window->SetTabIcons(id, ToIcons(typing));
            }
            else
                window->SetTabIcons(id, ToIcons(FirstStatusStack(id)));
        }
        break;
    default:
        break;
    }
}

CZavString CMainWnd::Alias(unsigned int contactId)
{
    CZavString alias;
    if (g_pContactListData)
        g_pContactListData->GetItemString(contactId, CZavString(L"CL Alias"), alias);
    return alias;
}

// Asks for the status as it is now, for the places where no event brings the icons: a tab being
// opened and a contact that stopped typing. Missing services leave the result empty.
CImageStack CMainWnd::FirstStatusStack(unsigned int contactId)
{
    CContactStatusInfo info;
    if (g_pContactListData && g_pProtocolsManager)
        g_pProtocolsManager->GetContactStatusInfo(g_pContactListData->GetItemAccount(contactId), contactId, &info);
    return info.m_statusIcons.GetCount() ? info.m_statusIcons[0] : CImageStack();
}

// The log entry for a sent message is made here, when the bus reports it, and not in
// OnSendMessage. The 1 passed to the history marks an outgoing message; OnMessageReceived passes
// 0.
void CMainWnd::OnMessageSent(CEventArg* /*arg1*/, CEventArg* arg2)
{
    if (!arg2)
        return;
    const CMessageRecord& record = static_cast<CEventArgMessage*>(arg2)->m_message;
    AppendToHistory(record.m_nContact, 1, record.m_time.GetUnixTime(), record.m_sText);
    if (m_pMessageWindow && m_pMessageWindow->HasTab(record.m_nContact))
    {
        CLogEntryInfo entry(CLogEntryInfo::KindOutgoing, static_cast<int>(record.m_nMessageId),
                            static_cast<int>(record.m_nIcon), m_pMessageWindow->GetYourName(),
                            TimeText(record.m_time), record.m_sText);
        m_pMessageWindow->AddMessage(record.m_nContact, entry);
    }
}

// An ordinary message goes into the history, marks the contact unread, lands in the open tab or
// the pending list, plays its alert and raises a bubble unless the user is already looking at the
// chat.
void CMainWnd::OnMessageReceived(CEventArg* arg1, CEventArg* arg2)
{
    if (!arg2)
        return;
    unsigned int contact = IntOf(arg1);
    const CMessageRecord& record = static_cast<CEventArgMessage*>(arg2)->m_message;
    // This kind opens the chat at once as an event line and returns early, so it leaves no
    // history, unread mark, alert or bubble.
    if (record.m_nKind == CMessageRecord::KIND_XSTATUS)
    {
        OpenChat(contact);
        if (m_pMessageWindow)
            m_pMessageWindow->AddMessage(
                contact, CLogEntryInfo(CLogEntryInfo::KindEvent, static_cast<int>(record.m_nMessageId),
                                       static_cast<int>(record.m_nIcon), record.m_sText, record.m_sText2, CZavString()));
        return;
    }
    // The history must get the message whether or not a tab is open: when OpenChat shows history,
    // it discards the pending copies and relies on the file having them.
    AppendToHistory(contact, 0, record.m_time.GetUnixTime(), record.m_sText);
    // An icon that came with the message is kept. The default one becomes 25 for an offline
    // message and 22 for other kinds, and the unread mark, the log and the bubble then share that
    // choice.
    unsigned int icon = record.m_nIcon;
    if (icon == CMessageRecord::ICON_DEFAULT)
        icon = record.m_nKind == CMessageRecord::KIND_OFFLINE ? kIconOffline : kIconIncoming;
    if (m_pContactList)
        m_pContactList->MarkUnread(contact, record.m_nMessageId, icon);
    CLogEntryInfo entry(CLogEntryInfo::KindIncoming, static_cast<int>(record.m_nMessageId), static_cast<int>(icon),
                        Alias(contact), TimeText(record.m_time), record.m_sText);
    if (m_pMessageWindow && m_pMessageWindow->HasTab(contact))
        m_pMessageWindow->AddMessage(contact, entry);
    else
    {
        // One list serves all contacts in order of arrival, so the contact's id is stored beside
        // the entry for OpenChat and GetPendingCount to pick by.
        CPendingMessage pending;
        pending.m_nContact = contact;
        pending.m_entry = entry;
        m_pending.Add(pending);
    }
    if (m_pUI)
        m_pUI->Alerts()->PlayAlert(0);
    // All three must hold: the window is visible, this contact's tab is in front, and the window
    // has the foreground. A chat open behind another program therefore still gets a bubble.
    bool watching = m_pMessageWindow && m_pMessageWindow->IsVisible() &&
                    static_cast<unsigned int>(m_pMessageWindow->GetCurrentTabId()) == contact &&
                    GetForegroundWindow() == static_cast<HWND>(*m_pMessageWindow);
    // The bubble's tag is the contact, so its "Open" opens this message's chat.
    if (!watching && m_pUI)
        m_pUI->Notifications()->ShowMessage(contact, icon, contact, record.m_sText);
}

// Brings the contact's tab to the front, creating it first if needed. A new tab takes over the
// contact's pending messages, which leave the list in the process.
void CMainWnd::OpenChat(unsigned int contactId)
{
    CMessageWindow* window = m_pMessageWindow;
    if (!window)
        return;
    // An existing tab needs nothing from the pending list: it took the waiting messages when it
    // was opened, and later ones go straight into it.
    if (window->HasTab(contactId))
    {
        window->ActivateTab(contactId);
        window->SetVisible(true);
        return;
    }
    window->OpenTab(contactId, Alias(contactId), ToIcons(FirstStatusStack(contactId)));
    CZavArray<CLogEntryInfo> entries(10);
    int newCount = 0;
    bool saveHistory = m_settings.m_bSaveHistory != 0;
    // Showing history also requires saving it, since messages that were not saved could not be
    // read back from the file.
    bool showHistory = saveHistory && m_settings.m_bShowHistoryInMW;
    // Walking backwards keeps RemoveAt from shifting entries not yet visited, and inserting at 0
    // restores the order. With A1, B1, A2 pending and A opened, A2 goes in first, then A1 before
    // it; B1 stays and newCount is 2.
    for (int i = m_pending.GetCount() - 1; i >= 0; --i)
    {
        if (m_pending[i].m_nContact != contactId)
            continue;
        ++newCount;
        // Shown from the pending list unless the history shows them (they are written there).
        if (!showHistory)
            entries.InsertAt(0, m_pending[i].m_entry);
        m_pending.RemoveAt(i);
    }
    if (showHistory)
    {
        // The file holds the pending ones already; a history that could not be read shows
        // nothing of them, so they come from the list then.
        CZavArray<CLogEntryInfo> history(10);
        // The new messages are asked for on top of the configured count, or they would push out
        // older ones: with a count of 10 and 2 new messages, 12 entries are requested.
        LoadRecentHistory(contactId, m_settings.m_nHistoryShowCount + newCount, history);
        entries = history;
    }
    // The line divides old from new, so it needs both. With 12 entries of which 2 are new it goes
    // in at index 10; entries taken from the pending list alone are all new and get none.
    if (entries.GetCount() > newCount && newCount > 0)
    {
        CLogEntryInfo separator(CLogEntryInfo::KindSeparator, -1, -1, CZavString(), CZavString(), CZavString());
        entries.InsertAt(entries.GetCount() - newCount, separator);
    }
    if (entries.GetCount())
        window->AddEntries(contactId, entries);
    window->ActivateTab(contactId);
    window->SetVisible(true);
}

int CMainWnd::GetPendingCount(unsigned int contactId) const
{
    int count = 0;
    for (int i = 0; i < m_pending.GetCount(); ++i)
        if (m_pending[i].m_nContact == contactId)
            ++count;
    return count;
}

// Writes into the sender's own objects while the event is being raised. Title and list are
// independent, and either may be null.
void CMainWnd::FillGlobalStatusList(CZavString* title, CZavArray<CStatusInfo>* list)
{
    if (title)
        *title = ProgramText(15);
    if (!list)
        return;
    // kOrder gives the order of the rows, while kImages is indexed by status and not by row: the
    // first row is status 5 with image 7. Both hold 15 entries, and a new status must be added to
    // both.
    static const unsigned int kOrder[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 2, 3, 4, 1, 0};
    static const unsigned int kImages[] = {13, 3, 14, 9, 8, 7, 6, 4, 0, 1, 10, 2, 11, 12, 5};
    for (unsigned int status : kOrder)
    {
        CStatusInfo info;
        info.m_nStatus = status;
        info.m_sText = ProgramText(static_cast<int>(status));
        info.m_images.Add(kImages[status]);
        list->Add(info);
    }
}

// The callback brings no object pointer, so the window is found through the global; a tap that
// comes when there is no main window is ignored.
void CMainWnd::BubbleTapThunk(unsigned int tag, bool open)
{
    if (g_pMainWnd)
        g_pMainWnd->OnBubbleTap(tag, open);
}

void CMainWnd::OnBubbleTap(unsigned int tag, bool open)
{
    if (!open)
        return;
    // The contact may have been deleted while its bubble was up. Tag 0, or a tag whose account is
    // 0, is then no chat to open, and the main window comes forward instead.
    bool known = tag && g_pContactListData && g_pContactListData->GetItemAccount(tag) != 0;
    if (known)
    {
        OpenChat(tag);
        OnMessagesSeen(m_pMessageWindow, tag);
        return;
    }
    SetForegroundWindow(m_hWnd);
}

// ---- The message window's requests ----

int CMainWnd::OnSendMessage(CMessageWindow* /*window*/, unsigned int contactId, const CZavString& text)
{
    if (!g_pContactListData || !g_pProtocolsManager)
        return 0;
    unsigned int account = g_pContactListData->GetItemAccount(contactId);
    unsigned int status = 0;
    // GetStatus returns 0 on success, so an account whose status cannot be read is refused just
    // like one that is offline.
    if (g_pProtocolsManager->GetStatus(account, &status) != 0 || status < STATUS_ONLINE)
        return 0;
    CMessageRecord record;
    record.m_nContact = contactId;
    // The number is taken after the checks, so a refused message does not use one up.
    record.m_nMessageId = TakeOutgoingMessageNumber();
    record.m_nKind = CMessageRecord::KIND_NORMAL;
    record.m_nIcon = kIconOutgoing;
    record.m_sText = text;
    g_pProtocolsManager->SendMessage(account, &record, false);
    if (m_pUI)
        m_pUI->Alerts()->PlayAlert(1);
    // Tells the window that the message was handed over, not that it arrived; delivery shows later
    // through the acknowledgement event.
    return 1;
}

void CMainWnd::OnInitMessageMenu(CMessageWindow* /*window*/, unsigned int contactId, CPopupMenu& menu)
{
    if (g_pContactListData && g_pProtocolsManager)
        g_pProtocolsManager->InitMessageWindowMenu(g_pContactListData->GetItemAccount(contactId), contactId, &menu);
}

// Clears both traces of unread messages: the mark in the contact list and the contact's bubbles.
// The window argument is not read, so OnBubbleTap can call this directly.
void CMainWnd::OnMessagesSeen(CMessageWindow* /*window*/, unsigned int contactId)
{
    if (m_pContactList)
        m_pContactList->MarkSeen(contactId);
    if (m_pUI)
        m_pUI->Notifications()->RemoveForContact(contactId);
}

void CMainWnd::OnShowContactDetails(CMessageWindow* window, unsigned int contactId)
{
    // The dialog is owned by the chat window it was asked from, or by the main window when none is
    // given.
    RunContactDetailsDlg(window ? static_cast<HWND>(*window) : m_hWnd, contactId);
}

void CMainWnd::OnTyping(CMessageWindow* /*window*/, unsigned int contactId, int state)
{
    // The window reports 0 while the user types and 1 once typing stopped; the request
    // carries 1 for begun and 0 for stopped.
    if (g_pContactListData && g_pProtocolsManager)
        g_pProtocolsManager->TypingNotification(g_pContactListData->GetItemAccount(contactId), contactId,
                                                state == 0 ? 1 : 0);
}
