// The items of the contact-list control: one abstract node, five kinds, two trees.
// An item owns its children; the control's lock guards every link and flag.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "BusRecords.h"
#include "PopupMenuModel.h"

class CContactListCtrl;

class CCLItem
{
public:
    CCLItem();
    // Destroys every child first.
    virtual ~CCLItem();

    virtual int GetTotalHeight();
    virtual int GetOwnHeight() = 0;
    // Fills top and bottom only, in the tree's coordinates.
    virtual void GetRect(RECT& rc);
    virtual int CountChildren();
    virtual int CountVisibleChildren();
    // Before the first child that compares above the item; equals keep their arrival order.
    virtual void InsertSorted(CCLItem* item);
    virtual void InsertAt(int position, CCLItem* item);
    // Unlinks the child (not destroyed); false when it is not ours.
    virtual bool RemoveChild(CCLItem* item);
    virtual void Paint(HDC dc, const RECT& rcItem, const RECT& rcClip, bool paintChildren);
    // y relative to the item's top, x to the control's left; compared unsigned.
    virtual CCLItem* ItemAtOffset(unsigned int x, unsigned int y, unsigned int width);
    virtual bool OnClick();
    virtual bool OnDoubleClick(int x, int y, int width);
    virtual bool OnEnterKey();
    virtual void ShowContextMenu(HWND owner, const RECT& bounds, POINT anchor, int placement);
    virtual CZavString GetMenuCaption();
    virtual void BuildContextMenu(CPopupMenu& menu);
    virtual CCLItem* GetLastVisibleDescendant();
    virtual int Compare(CCLItem* other);
    virtual void SetOpen(bool open);
    virtual bool HasUnread();
    virtual int GetColumnCount();
    virtual int GetColumnIndex();

    CCLItem* LastChild() const;
    // Toggles the open flag (persisted by kind); true.
    bool Toggle();

    CCLItem* m_pParent;
    CCLItem* m_pNext;
    CCLItem* m_pPrev;
    CCLItem* m_pFirstChild;
    unsigned char m_bVisible;
    unsigned char m_bSelected;
    unsigned char m_bOpen;

protected:
    // The list parts that the grid kinds replace.
    int ListHeight();
    CCLItem* ListItemAtOffset(unsigned int x, unsigned int y, unsigned int width);
    // Height of the item plus its children in a grid of columns.
    int GridHeight(int count, int columns);
    CCLItem* GridItemAtOffset(unsigned int x, unsigned int y, unsigned int width, int columns);
    void PaintGrid(HDC dc, const RECT& rcItem, const RECT& rcClip, int columns);
    void PaintFocus(HDC dc, const RECT& rcRow);
    void PaintFolder(HDC dc, const RECT& rcRow, bool blinkClosed);

private:
    CCLItem(const CCLItem&) = delete;
    CCLItem& operator=(const CCLItem&) = delete;
};

class CCLRootItem : public CCLItem
{
public:
    int GetOwnHeight() override { return 0; }
};

class CCLCategoryItem : public CCLItem
{
public:
    enum { ONLINE = 0, OFFLINE = 1, NOT_IN_LIST = 2 };
    CCLCategoryItem(int index, const int& columns);

    int GetTotalHeight() override;
    int GetOwnHeight() override;
    void Paint(HDC dc, const RECT& rcItem, const RECT& rcClip, bool paintChildren) override;
    CCLItem* ItemAtOffset(unsigned int x, unsigned int y, unsigned int width) override;
    bool OnClick() override { return Toggle(); }
    void SetOpen(bool open) override;
    // The settings key of the open state.
    static const wchar_t* OpenKey(int index);

    int m_nIndex;
    const int& m_nColumns;
};

class CCLGroupItem : public CCLItem
{
public:
    CCLGroupItem(unsigned int groupId, const CZavString& name, const int& columns);

    int GetTotalHeight() override;
    int GetOwnHeight() override;
    void Paint(HDC dc, const RECT& rcItem, const RECT& rcClip, bool paintChildren) override;
    CCLItem* ItemAtOffset(unsigned int x, unsigned int y, unsigned int width) override;
    bool OnClick() override { return Toggle(); }
    void ShowContextMenu(HWND owner, const RECT& bounds, POINT anchor, int placement) override;
    CZavString GetMenuCaption() override;
    void BuildContextMenu(CPopupMenu& menu) override;
    int Compare(CCLItem* other) override;
    void SetOpen(bool open) override;
    // The leading children that are online or marked.
    int CountOnline();

    unsigned int m_nGroupId;
    CZavString m_sName;
    const int& m_nColumns;
};

class CCLAccountItem : public CCLItem
{
public:
    CCLAccountItem(unsigned int accountId, const CZavString& name, unsigned int protocolImage, int columns);

    int GetOwnHeight() override;
    void Paint(HDC dc, const RECT& rcItem, const RECT& rcClip, bool paintChildren) override;
    bool OnClick() override { return Toggle(); }
    void ShowContextMenu(HWND owner, const RECT& bounds, POINT anchor, int placement) override;
    CZavString GetMenuCaption() override;
    void BuildContextMenu(CPopupMenu& menu) override;
    void SetOpen(bool open) override;

    unsigned int m_nAccountId;
    CZavString m_sName;
    unsigned int m_nProtocolImage;
    int m_nColumns;
};

class CCLContactItem : public CCLItem
{
public:
    CCLContactItem(unsigned int contactId, unsigned int accountId, const CZavString& name, const int& columns,
                   const CContactStatusInfo& status, unsigned int groupId);

    int GetOwnHeight() override;
    void GetRect(RECT& rc) override;
    void Paint(HDC dc, const RECT& rcItem, const RECT& rcClip, bool paintChildren) override;
    bool OnClick() override { return true; }
    bool OnDoubleClick(int x, int y, int width) override;
    bool OnEnterKey() override;
    void ShowContextMenu(HWND owner, const RECT& bounds, POINT anchor, int placement) override;
    CZavString GetMenuCaption() override;
    void BuildContextMenu(CPopupMenu& menu) override;
    int Compare(CCLItem* other) override;
    void SetOpen(bool open) override { m_bOpen = open ? 1 : 0; }
    bool HasUnread() override { return m_bUnread != 0; }
    int GetColumnCount() override;

    unsigned int m_nContactId;
    unsigned int m_nAccountId;
    CZavString m_sName;
    const int& m_nColumns;
    CContactStatusInfo m_status;
    unsigned char m_bUnread;
    // The contact's group when the item was made, so painting needs no call out of the
    // control while its lock is held (a moved contact is deleted and added again).
    unsigned int m_nGroupId;
};
