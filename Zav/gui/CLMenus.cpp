// The contact-list control's menus (account, group, contact) and the "Group name" dialog.
#include "ContactListCtrl.h"
#include "GroupNameDlg.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "ProgramFolders.h"
#include "GlobalSettings.h"
#include "PopupMenu.h"
#include "ProgramTexts.h"
#include "TabbedDlg.h"
#include "ZavGuiRes.h"

namespace
{
// BuildItemMenu records which kind of item it was given and later picks the plug-in call by this
// value. Zero, set before the lookup, means that no target was found.
enum
{
    TARGET_ACCOUNT = 1,
    TARGET_GROUP = 2,
    TARGET_CONTACT = 3
};

// Ids are grouped by menu: from 1000 for accounts, from 2000 for groups, from 4000 for contacts.
// ID_ACCOUNT_PLUGIN, ID_GROUP_PLUGIN and ID_MOVE_FIRST are starting points for ids counted upwards
// at run time, so a new fixed id must not be placed above them in their range.
enum
{
    ID_OPEN_GROUPS = 1000, ID_CLOSE_GROUPS = 1001, ID_ACCOUNT_SEP1 = 1002, ID_CREATE_GROUP = 1003,
    ID_ACCOUNT_SEP2 = 1004, ID_NETWORK_SETTINGS = 1005, ID_ACCOUNT_PLUGIN = 1006,
    ID_GROUP_OPEN = 2000, ID_GROUP_CLOSE = 2001, ID_GROUP_SEP = 2002, ID_GROUP_CREATE = 2003,
    ID_GROUP_RENAME = 2004, ID_GROUP_DELETE = 2005, ID_GROUP_PLUGIN = 2006,
    ID_SEND_MESSAGE = 4001, ID_CONTACT_SEP1 = 4003, ID_CONTACT_DETAILS = 4004, ID_HISTORY = 4005,
    ID_COPY_NAME = 4007, ID_CONTACT_SEP2 = 4008, ID_RENAME_CONTACT = 4009, ID_DELETE_CONTACT = 4010,
    ID_MOVE_TO_GROUP = 4011, ID_MOVE_FIRST = 4012
};

// A menu callback receives one pointer-sized context. The id travels in the pointer value itself,
// so there is nothing to allocate or free; IdOf turns it back, and the pointer must not be
// dereferenced.
void* Context(int id)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

int IdOf(void* context)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(context));
}

// The id is stored twice: as the command id, by which RunItemCommand finds the entry, and as the
// context, on which the callback switches.
void Command(CPopupMenu& menu, int id, int text, int icon, PopupMenuCallback callback)
{
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, icon, ProgramText(text), id, callback, Context(id),
                                false));
}

void Separator(CPopupMenu& menu, int id)
{
    CPopupMenuItem item(CPopupMenuItem::KIND_SEPARATOR);
    item.m_nCommandId = id;
    menu.AddItem(item);
}

// Every item the plug-in left without an id gets the next one from the base, in menu order.
void NumberFrom(CPopupMenu& menu, int first, int next)
{
    // Starting at first leaves the fixed entries alone, and ids the plug-in did set are kept. With
    // next at 1006, added items with ids 0, 5, 0 become 1006, 5, 1007. Entries inside a submenu
    // are not numbered.
    for (int i = first; i < menu.m_items.GetCount(); ++i)
        if (menu.m_items[i].m_nCommandId == 0)
            menu.m_items[i].m_nCommandId = next++;
}

// Accept ends the dialog with 1 once the name is not empty. On another result the caller's name
// stays as it was, so callers must test the return value before using it.
bool AskName(HWND parent, const CZavString& initial, CZavString& name)
{
    GroupNameDlg dlg(initial);
    if (dlg.DoModal(parent) != 1)
        return false;
    name = dlg.GetName();
    return true;
}

// Deleting on the server cannot be undone: the user says yes first.
bool ConfirmDelete(HWND parent, int textId, const CZavString& name)
{
    // Both callers pass the text id of their menu's delete entry (36 or 43), so the question
    // repeats that caption. For a group called Friends it is the caption, a space, the name in
    // double quotes and a question mark.
    CZavString text = ProgramText(textId) + CZavString(L" \"") + name + CZavString(L"\"?");
    CZavString title = ProgramText(212);
    return MessageBoxW(parent, text.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Runs after the account menu has closed, or directly from RunItemCommand. It works from the
// account id and not from the tree item, which may have been deleted while the menu was open.
void AccountChosen(unsigned int accountId, void* context)
{
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    if (!ctrl)
        return;
    Services::CProtocolsManager* pm = ctrl->Protocols();
    switch (IdOf(context))
    {
    case ID_OPEN_GROUPS:
    case ID_CLOSE_GROUPS:
        // One case serves both commands: the comparison yields the open flag. The last argument
        // makes the account node open or close together with its groups; the group menu passes
        // false there and leaves the account as it is.
        ctrl->OpenGroups(accountId, IdOf(context) == ID_OPEN_GROUPS, true);
        break;
    case ID_CREATE_GROUP:
    {
        CZavString name;
        if (pm && AskName(ctrl->GetMainWindow(), CZavString(), name))
            pm->CreateGroup(accountId, name);
        break;
    }
    case ID_NETWORK_SETTINGS:
        RunAccountSettingsDlg(ctrl->GetMainWindow(), accountId);
        break;
    default:
        break;
    }
}

// The callback is handed just the group id. The account id and the current name come from the menu
// target, which ShowItemMenu and RunItemCommand store before they call back, so the tree is not
// searched again.
void GroupChosen(unsigned int groupId, void* context)
{
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    if (!ctrl)
        return;
    Services::CProtocolsManager* pm = ctrl->Protocols();
    const CContactListCtrl::MenuTarget& target = ctrl->GetMenuTarget();
    unsigned int accountId = target.accountId;
    CZavString name;
    switch (IdOf(context))
    {
    case ID_GROUP_OPEN:
    case ID_GROUP_CLOSE:
        ctrl->OpenGroups(accountId, IdOf(context) == ID_GROUP_OPEN, false);
        break;
    case ID_GROUP_CREATE:
        if (pm && AskName(ctrl->GetMainWindow(), CZavString(), name))
            pm->CreateGroup(accountId, name);
        break;
    case ID_GROUP_RENAME:
        // The dialog starts with the current name. A cancelled dialog makes AskName return false,
        // and no request goes to the account.
        if (pm && AskName(ctrl->GetMainWindow(), target.name, name))
            pm->RenameGroup(accountId, groupId, name);
        break;
    case ID_GROUP_DELETE:
        if (pm && ConfirmDelete(ctrl->GetMainWindow(), 36, target.name))
            pm->DeleteGroup(accountId, groupId);
        break;
    default:
        break;
    }
}

// As in GroupChosen, the account id and display name come from the stored menu target. The
// observer, history handler, contact list and protocols manager may each be null, in which case
// the command does nothing.
void ContactChosen(unsigned int contactId, void* context)
{
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    if (!ctrl)
        return;
    Services::CProtocolsManager* pm = ctrl->Protocols();
    Services::CContactListData* list = ctrl->ContactList();
    const CContactListCtrl::MenuTarget& target = ctrl->GetMenuTarget();
    CZavString name;
    switch (IdOf(context))
    {
    case ID_SEND_MESSAGE:
        if (ctrl->GetObserver())
            ctrl->GetObserver()->OpenChat(contactId);
        break;
    case ID_CONTACT_DETAILS:
        RunContactDetailsDlg(ctrl->GetMainWindow(), contactId);
        break;
    case ID_HISTORY:
        if (ctrl->GetHistoryHandler())
            ctrl->GetHistoryHandler()(contactId);
        break;
    case ID_COPY_NAME:
        // This copies the contact's "Account name" field from the contact list, not the display
        // name kept in the target. If the field cannot be read, the clipboard keeps its old
        // content.
        if (list && list->GetItemString(contactId, CZavString(L"Account name"), name))
            SetClipboardText(name.c_str(), name.GetLength());
        break;
    case ID_RENAME_CONTACT:
        if (pm && AskName(ctrl->GetMainWindow(), target.name, name))
            pm->RenameContact(target.accountId, contactId, name);
        break;
    case ID_DELETE_CONTACT:
        if (pm && ConfirmDelete(ctrl->GetMainWindow(), 43, target.name))
            pm->DeleteContact(target.accountId, contactId);
        break;
    default:
        break;
    }
}

// Has its own callback because the context here holds the destination group's id and not a command
// id, so it must not be passed through IdOf and the switch in ContactChosen.
void MoveChosen(unsigned int contactId, void* context)
{
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    Services::CProtocolsManager* pm = ctrl ? ctrl->Protocols() : nullptr;
    if (pm)
        pm->MoveContact(ctrl->GetMenuTarget().accountId, contactId,
                        static_cast<unsigned int>(reinterpret_cast<uintptr_t>(context)));
}
} // namespace

// ---- Captions and menus of the kinds ----

CZavString CCLGroupItem::GetMenuCaption()
{
    return ProgramText(31);
}

CZavString CCLAccountItem::GetMenuCaption()
{
    return ProgramText(26);
}

CZavString CCLContactItem::GetMenuCaption()
{
    return ProgramText(37);
}

// The item hands itself to the control, which holds the lock, the menu target and the popup call.
// Without a current control nothing is shown.
void CCLGroupItem::ShowContextMenu(HWND owner, const RECT& bounds, POINT anchor, int placement)
{
    if (CContactListCtrl::GetCurrent())
        CContactListCtrl::GetCurrent()->ShowItemMenu(this, owner, bounds, anchor, placement);
}

void CCLAccountItem::ShowContextMenu(HWND owner, const RECT& bounds, POINT anchor, int placement)
{
    if (CContactListCtrl::GetCurrent())
        CContactListCtrl::GetCurrent()->ShowItemMenu(this, owner, bounds, anchor, placement);
}

void CCLContactItem::ShowContextMenu(HWND owner, const RECT& bounds, POINT anchor, int placement)
{
    if (CContactListCtrl::GetCurrent())
        CContactListCtrl::GetCurrent()->ShowItemMenu(this, owner, bounds, anchor, placement);
}

// BuildItemMenu calls this with the control's lock held, so it must just fill the menu and not
// wait for the user. The two numbers after the id are the text id and the icon.
void CCLAccountItem::BuildContextMenu(CPopupMenu& menu)
{
    Command(menu, ID_OPEN_GROUPS, 27, 27, AccountChosen);
    Command(menu, ID_CLOSE_GROUPS, 28, 15, AccountChosen);
    Separator(menu, ID_ACCOUNT_SEP1);
    Command(menu, ID_CREATE_GROUP, 29, 16, AccountChosen);
    Separator(menu, ID_ACCOUNT_SEP2);
    Command(menu, ID_NETWORK_SETTINGS, 30, 35, AccountChosen);
}

void CCLGroupItem::BuildContextMenu(CPopupMenu& menu)
{
    Command(menu, ID_GROUP_OPEN, 32, 27, GroupChosen);
    Command(menu, ID_GROUP_CLOSE, 33, 15, GroupChosen);
    Separator(menu, ID_GROUP_SEP);
    Command(menu, ID_GROUP_CREATE, 34, 16, GroupChosen);
    // Group id 0 gets no rename entry; the contact menu likewise leaves that group out of the move
    // targets.
    if (m_nGroupId != 0)
        Command(menu, ID_GROUP_RENAME, 35, 29, GroupChosen);
    Command(menu, ID_GROUP_DELETE, 36, 18, GroupChosen);
}

void CCLContactItem::BuildContextMenu(CPopupMenu& menu)
{
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    Services::CContactListData* list = ctrl ? ctrl->ContactList() : nullptr;
    CZavString accountName;
    if (list)
        list->GetItemString(m_nContactId, CZavString(L"Account name"), accountName);
    menu.m_title = accountName + CZavString(L" - ") + m_sName;
    // A contact whose group is 0 counts as not in the list. Such a contact gets neither the rename
    // entry nor the submenu for moving.
    bool inList = list && list->GetContactGroup(m_nContactId) != 0;
    Command(menu, ID_SEND_MESSAGE, 38, 23, ContactChosen);
    Separator(menu, ID_CONTACT_SEP1);
    Command(menu, ID_CONTACT_DETAILS, 39, 32, ContactChosen);
    Command(menu, ID_HISTORY, 40, 33, ContactChosen);
    Command(menu, ID_COPY_NAME, 41, 34, ContactChosen);
    Separator(menu, ID_CONTACT_SEP2);
    if (inList)
        Command(menu, ID_RENAME_CONTACT, 42, 28, ContactChosen);
    Command(menu, ID_DELETE_CONTACT, 43, 17, ContactChosen);
    if (!inList || !ctrl)
        return;
    // The other groups of the contact's account, in the group tree's order.
    CPopupMenu groups;
    int next = ID_MOVE_FIRST;
    CCLItem* own = nullptr;
    // The first level of the group tree holds account items, which is what makes the cast valid.
    // If the account has no node, own stays null, the loop below is skipped and no submenu is
    // added.
    for (CCLItem* a = ctrl->GroupRoot()->m_pFirstChild; a; a = a->m_pNext)
        if (static_cast<CCLAccountItem*>(a)->m_nAccountId == m_nAccountId)
            own = a;
    for (CCLItem* g = own ? own->m_pFirstChild : nullptr; g; g = g->m_pNext)
    {
        CCLGroupItem* group = static_cast<CCLGroupItem*>(g);
        // Group 0 and the contact's present group are no destinations. Ids are used up just by
        // groups that are added: with groups 0, 5, 7, 9 and the contact in 7, group 5 gets 4012
        // and group 9 gets 4013.
        if (group->m_nGroupId == 0 || group->m_nGroupId == m_nGroupId)
            continue;
        groups.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, -1, group->m_sName, next++, MoveChosen,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>(group->m_nGroupId)), false));
    }
    if (groups.m_items.GetCount() > 0)
        menu.AddItem(CPopupMenuItem(21, ProgramText(44), ID_MOVE_TO_GROUP, groups));
}

// ---- The control's side ----

bool CContactListCtrl::IsInTrees(CCLItem* item)
{
    // The pointer is compared but not dereferenced, so a caller may ask about an item that has
    // already been destroyed. The caller must hold the lock, and must keep it while it goes on
    // using the item. The group tree is searched three levels deep, the simple tree two; the roots
    // themselves do not match.
    for (CCLItem* a = m_pGroupRoot->m_pFirstChild; a; a = a->m_pNext)
    {
        if (a == item)
            return true;
        for (CCLItem* g = a->m_pFirstChild; g; g = g->m_pNext)
        {
            if (g == item)
                return true;
            for (CCLItem* c = g->m_pFirstChild; c; c = c->m_pNext)
                if (c == item)
                    return true;
        }
    }
    for (CCLItem* cat = m_pSimpleRoot->m_pFirstChild; cat; cat = cat->m_pNext)
    {
        if (cat == item)
            return true;
        for (CCLItem* c = cat->m_pFirstChild; c; c = c->m_pNext)
            if (c == item)
                return true;
    }
    return false;
}

bool CContactListCtrl::BuildItemMenu(CCLItem* item, CPopupMenu& menu, MenuTarget& target, unsigned int& ownerId)
{
    // The outputs are cleared first, so a false return leaves an empty target and an owner id of
    // 0.
    target.kind = 0;
    target.accountId = target.groupId = target.contactId = 0;
    target.name = CZavString();
    ownerId = 0;
    {
        // The check that the item still exists and the reading of its fields share one lock;
        // released in between, the item could be deleted. Ids and name are copied out so that
        // nothing after the block touches the item.
        CZavLock lock(m_lock);
        if (!IsInTrees(item))
            return false;
        if (CCLAccountItem* account = dynamic_cast<CCLAccountItem*>(item))
        {
            target.kind = TARGET_ACCOUNT;
            // The owner id is the id of the clicked item itself, whatever its kind; it becomes the
            // first argument of the menu callbacks. A category item matches none of the casts and
            // has no menu.
            target.accountId = ownerId = account->m_nAccountId;
            target.name = account->m_sName;
        }
        else if (CCLGroupItem* group = dynamic_cast<CCLGroupItem*>(item))
        {
            target.kind = TARGET_GROUP;
            target.groupId = ownerId = group->m_nGroupId;
            target.accountId = group->m_pParent ? static_cast<CCLAccountItem*>(group->m_pParent)->m_nAccountId : 0;
            target.name = group->m_sName;
        }
        else if (CCLContactItem* contact = dynamic_cast<CCLContactItem*>(item))
        {
            target.kind = TARGET_CONTACT;
            target.contactId = ownerId = contact->m_nContactId;
            target.accountId = contact->m_nAccountId;
            target.name = contact->m_sName;
        }
        else
            return false;
        item->BuildContextMenu(menu);
    }
    // The plug-in's items: a synchronous call to the account, made without the lock.
    Services::CProtocolsManager* pm = Protocols();
    // Taken before the plug-in adds its entries, this count marks where they begin, so NumberFrom
    // can skip the fixed ones.
    int fixed = menu.m_items.GetCount();
    if (pm)
    {
        if (target.kind == TARGET_ACCOUNT)
        {
            pm->InitRootMenu(target.accountId, &menu);
            NumberFrom(menu, fixed, ID_ACCOUNT_PLUGIN);
        }
        else if (target.kind == TARGET_GROUP)
        {
            pm->InitGroupMenu(target.accountId, target.groupId, &menu);
            NumberFrom(menu, fixed, ID_GROUP_PLUGIN);
        }
        else
            pm->InitContactMenu(target.accountId, target.contactId, &menu);
    }
    return true;
}

void CContactListCtrl::ShowItemMenu(CCLItem* item, HWND owner, const RECT& bounds, POINT anchor, int placement)
{
    CPopupMenu menu;
    MenuTarget target;
    unsigned int ownerId = 0;
    if (!BuildItemMenu(item, menu, target, ownerId) || menu.m_items.GetCount() == 0)
        return;
    // All state is set before ShowPopupMenu, which returns when the menu is finished. The target
    // must be in place before the callback below runs, because the callbacks read the account id
    // and name from it.
    MarkMenuShown();
    m_bPenDown = 0;
    m_menuTarget = target;
    CGlobalSettings* settings = GetGlobalSettings();
    PopupMenuChoice choice =
        ShowPopupMenu(menu, bounds, anchor, placement, owner, settings && settings->m_bFullScreen, false);
    // The callback runs after the menu has closed and without the control's lock, since it may
    // open a dialog or call an account. A choice without a callback ends here.
    if (choice.callback)
        choice.callback(ownerId, choice.context);
}

// Runs a command by id without showing a menu. It builds the same menu as ShowItemMenu, so a
// command the item does not offer at the moment, such as renaming group 0, is not found and gives
// false.
bool CContactListCtrl::RunItemCommand(CCLItem* item, int commandId)
{
    CPopupMenu menu;
    MenuTarget target;
    unsigned int ownerId = 0;
    if (!BuildItemMenu(item, menu, target, ownerId))
        return false;
    for (int i = 0; i < menu.m_items.GetCount(); ++i)
    {
        const CPopupMenuItem& entry = menu.m_items[i];
        const CPopupMenuItem* found = entry.m_nCommandId == commandId ? &entry : nullptr;
        // Looks one submenu level down, which is where the move entries sit. Their ids depend on
        // the groups present: 4012 is the first group offered at this moment, not a fixed one.
        for (int k = 0; !found && entry.m_pSubMenu && k < entry.m_pSubMenu->m_items.GetCount(); ++k)
            if (entry.m_pSubMenu->m_items[k].m_nCommandId == commandId)
                found = &entry.m_pSubMenu->m_items[k];
        if (!found || !found->m_pCallback)
            continue;
        m_menuTarget = target;
        found->m_pCallback(ownerId, found->m_pContext);
        return true;
    }
    return false;
}

// The inner block ends the lock before the scroll range and the window are updated. SetOpen is
// used and not Toggle, so groups already in the wanted state keep it. An unknown account leaves
// the display untouched.
void CContactListCtrl::OpenGroups(unsigned int accountId, bool open, bool withAccount)
{
    {
        CZavLock lock(m_lock);
        CCLAccountItem* account = FindAccountLocked(accountId);
        if (!account)
            return;
        if (withAccount)
            account->SetOpen(open);
        for (CCLItem* g = account->m_pFirstChild; g; g = g->m_pNext)
            g->SetOpen(open);
    }
    UpdateScrollInfo();
    Invalidate();
}

// ---- GroupNameDlg ----

GroupNameDlg::GroupNameDlg(const CZavString& name) : m_sName(name) {}

GroupNameDlg::~GroupNameDlg() {}

int GroupNameDlg::DoModal(HWND parent)
{
    return CZavWMUI_Dlg::DoModal(IDD_ZAV_GROUPNAME, GetProgramInstance(), parent);
}

void GroupNameDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    HWND edit = GetDlgItem(IDC_GROUPNAME_EDIT);
    CZavString name(m_sName);
    SetWindowTextW(edit, name.c_str());
    // Selecting the whole text lets the first typed character replace the old name.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
}

// The buffer has one element more than the text for the terminator, so it is valid for an empty
// box too. An empty name keeps the dialog open; otherwise the result is 1, the value AskName tests
// for.
void GroupNameDlg::Accept()
{
    HWND edit = GetDlgItem(IDC_GROUPNAME_EDIT);
    int length = GetWindowTextLengthW(edit);
    CZavArray<wchar_t> buffer(length + 1, L'\0');
    GetWindowTextW(edit, &buffer[0], length + 1);
    m_sName = CZavString(&buffer[0]);
    if (m_sName.GetLength() > 0)
        ::EndDialog(m_hWnd, 1);
}

void GroupNameDlg::OnCommand(int code, int id, HWND control)
{
    // Enter arrives as IDOK. Taking it here sends it through the same check for an empty name as
    // the left soft key; passed on to the base class, it would bypass Accept.
    if (id == IDOK)
    {
        Accept();
        return;
    }
    CZavWMUI_BigDlg::OnCommand(code, id, control);
}

int GroupNameDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    caption = ProgramText(key == ESoftKeyLeft ? 228 : 229);
    return 1;
}

void GroupNameDlg::OnSoftKey(TSoftKey key)
{
    // The right key ends with 2, which AskName treats like any result other than 1: the typed text
    // is not used.
    if (key == ESoftKeyLeft)
        Accept();
    else
        ::EndDialog(m_hWnd, 2);
}

HBRUSH GroupNameDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF GroupNameDlg::GetTextColor()
{
    return GetDialogTextColor();
}
