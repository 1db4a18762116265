// What the test plug-in's accounts post to their owner when a test asks: status buttons.
#include <windows.h>
#include "ServicesManager.h"
#include "../../Uvo/account/PluginEventArgs.h"

bool TestProtoAccountOwner(unsigned int accountId, Services::CServicesManager*& bus, unsigned int& owner,
                           ZAV_GUID& protocol);

// "Add status button" with the images, "Status button changed" with the index and the images,
// "Remove status button" with the index. 0 when the account or the name is unknown.
extern "C" int TestProto_PostStatusButton(unsigned int accountId, const wchar_t* name, int index,
                                          const unsigned int* images, int count)
{
    Services::CServicesManager* bus = nullptr;
    unsigned int owner = 0;
    ZAV_GUID protocol;
    if (!name || !TestProtoAccountOwner(accountId, bus, owner, protocol))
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
    bus->CallListener(owner, protocol, request, NewEventArgInt(accountId), arg2, false);
    return 1;
}
