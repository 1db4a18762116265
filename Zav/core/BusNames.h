// The event and request names of the bus: English wide strings compared exactly.
// Every deliverable includes this header; nobody spells a name anywhere else.
// Each note: arg1; arg2; result; thread it runs on; who frees what.
// "int" is a CEventArgInt, "str" a CEventArgString; "addr" an int carrying the address
// of a record the handler fills (send it as a CEventArgRecord, see EventArg.h).
// Arguments are always created with count 0 and freed by the bus after delivery.
#pragma once

namespace BusName
{

// ---- The bus's own event (owner: null GUID) ----
// none; none; ignored; each subscriber's thread, GUI thread waits <= 10000 ms each.
static const wchar_t Loaded[] = L"Loaded";

// ---- Events of the protocols manager (owner GUID_ProtocolsManager) ----
// addr CZavString title; addr CZavArray<CStatusInfo> list; 0; manager's records, sync on "Lan changed", async on "Loaded".
static const wchar_t InitStatusInfo[] = L"Init status info";
// int account id; none; -; async.
static const wchar_t Added[] = L"Added";
// int account id; none; -; sync, before the account is destroyed.
static const wchar_t Deleted[] = L"Deleted";
// int account id; int new index; -; async.
static const wchar_t Moved[] = L"Moved";
// Event and account report: int account id; as the account sent it; -; async.
static const wchar_t AccountChanged[] = L"Account changed";
// Event: int account id (0 = global status); CEventArgStatusInfo; -; async.
// Report from an account: int account id; CEventArgStatusInfo; async to the manager.
static const wchar_t StatusChanged[] = L"Status changed";
// int account id; CEventArgMessage; -; async (SendMessage).
static const wchar_t MessageSent[] = L"Message sent";
// Event and account report: int account id; none; -; async.
static const wchar_t DetailsReceived[] = L"Details received";
// Event and account report: int account id; int contact handle; -; async.
static const wchar_t ContactDetailsReceived[] = L"Contact details received";
// Event and account report: int account id; search result arg (none at the end); -; async.
static const wchar_t SearchResult[] = L"Search result";
// Event and account report: int account id; per plug-in (id array); -; async.
static const wchar_t AddStatusButton[] = L"Add status button";
static const wchar_t StatusButtonChanged[] = L"Status button changed";
static const wchar_t RemoveStatusButton[] = L"Remove status button";
// Event and account report: int account id; str text to show; -; async.
static const wchar_t Warning[] = L"Warning";
// Manager to itself: int account id; CEventArgStatusInfo; -; async on the manager's thread.
static const wchar_t OwnStatusChanged[] = L"Own status changed";
// Manager to itself: int account id; int 0; -; async on the manager's thread.
static const wchar_t OwnDeleteAccount[] = L"Own delete account";

// ---- Event of the GUI (owner GUID_Gui) ----
// str the new language's name; none; -; async. Spelled so.
static const wchar_t LanChanged[] = L"Lan changed";

// ---- Requests the protocols manager sends to an account (sender GUID_ProtocolsManager) ----
// none; none; 0; sync, account's thread. Lifecycle of a new account: Create before,
// Lang change, Create after; Destroy before DestroyAccountFunc.
static const wchar_t CreateBefore[] = L"Create before";
static const wchar_t CreateAfter[] = L"Create after";
static const wchar_t Destroy[] = L"Destroy";
// str language name; none; 0; account's thread.
static const wchar_t LangChange[] = L"Lang change";
// addr CZavString; none; 0 = filled; sync.
static const wchar_t GetAccountName[] = L"Get account name";
// addr image record; none; 0 = filled; sync.
static const wchar_t GetImages[] = L"Get images";
// int contact id; addr CContactStatusInfo; 0 = filled; sync.
static const wchar_t GetContactStatusInfo[] = L"Get contact status info";
// none; addr CPopupMenu; 0 = filled; sync.
static const wchar_t InitRootMenu[] = L"Init root menu";
// int group id; addr CPopupMenu; 0 = filled; sync.
static const wchar_t InitGroupMenu[] = L"Init group menu";
// int contact id; addr CPopupMenu; 0 = filled; sync.
static const wchar_t InitContactMenu[] = L"Init contact menu";
static const wchar_t InitMessageWindowMenu[] = L"Init message window menu";
// str name; none; -; async.
static const wchar_t CreateGroup[] = L"Create group";
// int group id; str name; 0 = done; sync.
static const wchar_t RenameGroup[] = L"Rename group";
// int group id; none; -; async.
static const wchar_t DeleteGroup[] = L"Delete group";
// int contact id; str name; -; async.
static const wchar_t RenameContact[] = L"Rename contact";
// int contact id; int group id; -; async.
static const wchar_t MoveContact[] = L"Move contact";
// int contact id; none; -; async.
static const wchar_t DeleteContact[] = L"Delete contact";
static const wchar_t ContactAddedToNotInList[] = L"Contact added to not in list";
// CEventArgMessage; none; -; async. (Not "SendMessage": windows.h owns that name.)
static const wchar_t SendMsg[] = L"Send message";
// Request: int contact id; int, low byte = typing flag; -; async.
// Also a contact-list event: int contact id; int value; async.
static const wchar_t TypingNotification[] = L"Typing notification";
// addr page array; none; handler's result; sync.
static const wchar_t GetAccountDetailsDlgInfo[] = L"Get account details dlg info";
// int contact id; addr page array; handler's result; sync.
static const wchar_t GetContactDetailsDlgInfo[] = L"Get contact details dlg info";
// int search mode; none; handler's result; sync.
static const wchar_t Search[] = L"Search";
// none; none; 1 = the running search is stopped, and the account posts one end-of-search
// "Search result" for it after what it already posted; anything else: it cannot stop; sync.
static const wchar_t StopSearch[] = L"Stop search";
// none; addr page array; handler's result; sync.
static const wchar_t GetFindUserDlgInfo[] = L"Get find user dlg info";
// int first value; int second value; 0 = filled; sync.
static const wchar_t InitFindMenu[] = L"Init find menu";
// int status code; none; -; async.
static const wchar_t SetStatus[] = L"Set status";
// none; none; the status code; sync.
static const wchar_t GetStatus[] = L"Get status";
// int status code; addr CStatusInfo; handler's result; sync.
static const wchar_t GetStatusInfo[] = L"Get status info";
// addr CPopupMenu; int selector; handler's result; sync.
static const wchar_t GetStatusMenuInfo[] = L"Get status menu info";
// addr page array; none; handler's result; sync.
static const wchar_t GetOptionsDlgInfo[] = L"Get options dlg info";

// ---- Events of the contact-list data service (owner GUID_ContactList) ----
// none; none; -; async.
static const wchar_t TransactionBegin[] = L"Transaction begin";
static const wchar_t TransactionEnd[] = L"Transaction end";
// int group id; none; -; async.
static const wchar_t GroupAdded[] = L"Group added";
static const wchar_t GroupChanged[] = L"Group changed";
// int group id; none; -; sync, before the group is removed.
static const wchar_t GroupDelete[] = L"Group delete";
// int contact id; int group id (0 top level); -; async.
static const wchar_t ContactAdded[] = L"Contact added";
// int contact id; int group id or none; -; sync, before the contact leaves its place.
static const wchar_t ContactDelete[] = L"Contact delete";
// Request of the service to itself: int contact id; int group id; async.
static const wchar_t ContactMove[] = L"Contact move";
// int contact id; CEventArgContactStatusInfo; -; async.
static const wchar_t ContactStatusChanged[] = L"Contact status changed";
// int contact id; none; -; async.
static const wchar_t ContactChanged[] = L"Contact changed";
// int contact id; CEventArgMessage; -; async.
static const wchar_t MessageReceived[] = L"Message received";
// int contact id; int message number; -; async.
static const wchar_t MessageAckReceived[] = L"Message ack received";
// int contact id; CEventArgMessage; non-zero = accepted (anti-spam bot); sync.
static const wchar_t MessageFromNILReceived[] = L"Message from NIL received";

// ---- Calls of a connection's worker to the owning listener (network manager) ----
// arg1 int connection handle, arg2 as noted; the worker's thread.
// str what the set-up does now; sync.
static const wchar_t StateChanged[] = L"State changed";
// str what failed; sync; a "Connect" with the failure follows.
static const wchar_t Error[] = L"Error";
// int 0 connected, else the failing stage's result; sync, once.
static const wchar_t Connect[] = L"Connect";
// int bytes waiting; sync; read them inside the handler.
static const wchar_t Receive[] = L"Receive";
// int 0 (async) after a good Send, or the Winsock error (sync).
static const wchar_t Write[] = L"Write";
// int reason (0 orderly); sync.
static const wchar_t Close[] = L"Close";

} // namespace BusName
