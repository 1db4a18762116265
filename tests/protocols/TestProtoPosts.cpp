// What the test plug-in's accounts post to their owner when a test asks: status buttons and
// search results, and the end of a search they are told to stop.
#include <windows.h>
#include "ServicesManager.h"
#include "../../Uvo/account/PluginEventArgs.h"
#include "../../Uvo/account/UvoSearchRequest.h"
#include "PopupMenuModel.h"

bool TestProtoAccountOwner(unsigned int accountId, Services::CServicesManager*& bus, unsigned int& owner,
                           ZAV_GUID& protocol);

namespace
{
long s_nCanStopSearch = 0;

bool Post(unsigned int accountId, const wchar_t* name, CEventArg* arg2)
{
    Services::CServicesManager* bus = nullptr;
    unsigned int owner = 0;
    ZAV_GUID protocol;
    if (!TestProtoAccountOwner(accountId, bus, owner, protocol))
    {
        if (arg2)
            CEventArg::AddRef(arg2, 0);
        return false;
    }
    bus->CallListener(owner, protocol, CZavString(name), NewEventArgInt(accountId), arg2, false);
    return true;
}
} // namespace

// "Add status button" with the images, "Status button changed" with the index and the images,
// "Remove status button" with the index. 0 when the account or the name is unknown.
extern "C" int TestProto_PostStatusButton(unsigned int accountId, const wchar_t* name, int index,
                                          const unsigned int* images, int count)
{
    if (!name)
        return 0;
    CZavArray<unsigned int> list(1);
    for (int i = 0; i < count; ++i)
        list.Add(images[i]);
    CZavString request(name);
    CEventArg* arg2 = nullptr;
    if (request == CZavString(L"Add status button"))
        arg2 = NewEventArgArray(list);
    else if (request == CZavString(L"Status button changed"))
        arg2 = NewEventArgIdArray(static_cast<unsigned int>(index), list);
    else if (request == CZavString(L"Remove status button"))
        arg2 = NewEventArgInt(static_cast<unsigned int>(index));
    else
        return 0;
    return Post(accountId, name, arg2) ? 1 : 0;
}

// One "Search result" as the account posts it; contact 0 posts the end of the search (no record).
extern "C" int TestProto_PostSearchResult(unsigned int accountId, unsigned int contact, const wchar_t* number,
                                          const wchar_t* nick, const wchar_t* first, const wchar_t* last,
                                          const wchar_t* email, unsigned int gender, unsigned int age,
                                          unsigned int image)
{
    if (contact == 0)
        return Post(accountId, L"Search result", nullptr) ? 1 : 0;
    CSearchResultInfo record;
    record.m_nContact = contact;
    record.m_images.Add(image);
    record.m_sUin = CZavString(number ? number : L"");
    record.m_sNick = CZavString(nick ? nick : L"");
    record.m_sFirstName = CZavString(first ? first : L"");
    record.m_sLastName = CZavString(last ? last : L"");
    record.m_sEmail = CZavString(email ? email : L"");
    record.m_nGender = static_cast<uint8_t>(gender);
    record.m_nAge = static_cast<uint16_t>(age);
    return Post(accountId, L"Search result", new CEventArgPayload<CSearchResultInfo>(record)) ? 1 : 0;
}

// Whether the accounts can stop a search (off: "Stop search" answers 0 as an account that
// knows no such request).
extern "C" void TestProto_SetStopSearch(int canStop)
{
    s_nCanStopSearch = canStop ? 1 : 0;
}

unsigned int TestProtoStopSearch(unsigned int accountId)
{
    if (!CZavCriticalSection::InterlockedExchangeAdd(&s_nCanStopSearch, 0))
        return 0;
    // The end of the stopped search follows what was posted before it.
    Post(accountId, L"Search result", nullptr);
    return 1;
}

namespace
{
long s_nFillFindMenu = 0;
long s_nFindItemChosen = 0;
unsigned int s_nFindItemContact = 0;

void FindItemChosen(unsigned int contact, void* /*context*/)
{
    s_nFindItemContact = contact;
    CZavCriticalSection::InterlockedIncrement(&s_nFindItemChosen);
}
} // namespace

// Whether "Init find menu" gets the account's item; off, its arguments are plain numbers.
extern "C" void TestProto_SetFindMenu(int fill)
{
    s_nFillFindMenu = fill ? 1 : 0;
}

// The account's own item of a search result's menu.
unsigned int TestProtoFillFindMenu(CPopupMenu* menu)
{
    if (!CZavCriticalSection::InterlockedExchangeAdd(&s_nFillFindMenu, 0))
        return 0;
    menu->AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(L"Plug-in find item"), 4600,
                                 FindItemChosen, nullptr, false));
    return 0;
}

// How often the account's item was chosen, and for which contact last.
extern "C" long TestProto_FindItemChosen(unsigned int* contact)
{
    if (contact)
        *contact = s_nFindItemContact;
    return s_nFindItemChosen;
}
