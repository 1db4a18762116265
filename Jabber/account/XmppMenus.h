// The menu rules of the XMPP account on the program's menu model.
#pragma once
#include "PopupMenuModel.h"
#include "BusRecords.h"

namespace XmppMenus
{
// Fourteen status items (free for chat first, offline last) in three separated bands.
void BuildStatusMenu(CPopupMenu& menu, const CZavString& title, const CZavArray<CStatusInfo>& list,
                     PopupMenuCallback callback);
void FilterRootMenu(CPopupMenu& menu, bool online);
void FilterGroupMenu(CPopupMenu& menu, bool online, unsigned int groupId);
void FilterContactMenu(CPopupMenu& menu, bool online, bool inList);
// A separator, then request, and grant or revoke, by the contact's subscription byte.
void AddAuthorizationItems(CPopupMenu& menu, unsigned int subscription, unsigned int accountId);
// The "Authorization" sub-menu (accept, decline, ignore) at the top.
void InsertAuthorizationRequest(CPopupMenu& menu, unsigned int accountId);
}
