// The menu model that the program and the plug-ins fill: CPopupMenu, a list of CPopupMenuItem.
// Showing a menu belongs to the popup window (Zav/gui/PopupMenu.h); this is only the model,
// which the plug-ins compile too.
#pragma once
#include "ZavString.h"
#include <new>
#include "ZavArray.h"

class CPopupMenu;

// Run by the window that showed the menu, with the owner's id and the item's context.
typedef void (*PopupMenuCallback)(unsigned int ownerId, void* context);

struct PopupMenuChoice
{
    PopupMenuCallback callback;
    int commandId;
    void* context;
};

// What a menu returns when nothing was chosen.
inline PopupMenuChoice PopupMenuNothingChosen()
{
    PopupMenuChoice none = {nullptr, -1, nullptr};
    return none;
}

class CPopupMenuItem
{
public:
    enum { KIND_COMMAND = 0, KIND_SEPARATOR = 1, KIND_STATIC = 2, KIND_SUBMENU = 3 };

    explicit CPopupMenuItem(unsigned int kind = KIND_COMMAND);
    CPopupMenuItem(unsigned int kind, const CZavString& text, int commandId, PopupMenuCallback callback, void* context,
                   bool checked);
    // icon -1: none.
    CPopupMenuItem(unsigned int kind, int icon, const CZavString& text, int commandId, PopupMenuCallback callback,
                   void* context, bool checked);
    // A sub-menu item holding a deep copy of subMenu.
    CPopupMenuItem(int icon, const CZavString& text, int commandId, const CPopupMenu& subMenu);
    CPopupMenuItem(const CPopupMenuItem& other);
    CPopupMenuItem& operator=(const CPopupMenuItem& other);
    virtual ~CPopupMenuItem();

    unsigned int m_nKind;
    CZavString m_sText;
    CZavArray<int> m_icons;
    PopupMenuCallback m_pCallback;
    int m_nCommandId;
    void* m_pContext;
    CPopupMenu* m_pSubMenu; // owned, kind 3 only
    bool m_bChecked;
};

class CPopupMenu
{
public:
    CPopupMenu() : m_items(10) {}
    CPopupMenu(const CPopupMenu& other) : m_items(other.m_items), m_title(other.m_title) {}
    CPopupMenu& operator=(const CPopupMenu& other)
    {
        if (this != &other)
        {
            m_items = other.m_items;
            m_title = other.m_title;
        }
        return *this;
    }
    virtual ~CPopupMenu() {}

    int AddItem(const CPopupMenuItem& item) { return m_items.Add(item); }

    CZavArray<CPopupMenuItem> m_items;
    CZavString m_title;
};

inline CPopupMenuItem::CPopupMenuItem(unsigned int kind)
    : m_nKind(kind), m_icons(10), m_pCallback(nullptr), m_nCommandId(0), m_pContext(nullptr), m_pSubMenu(nullptr),
      m_bChecked(false)
{
}

inline CPopupMenuItem::CPopupMenuItem(unsigned int kind, const CZavString& text, int commandId,
                                      PopupMenuCallback callback, void* context, bool checked)
    : m_nKind(kind), m_sText(text), m_icons(10), m_pCallback(callback), m_nCommandId(commandId), m_pContext(context),
      m_pSubMenu(nullptr), m_bChecked(checked)
{
}

inline CPopupMenuItem::CPopupMenuItem(unsigned int kind, int icon, const CZavString& text, int commandId,
                                      PopupMenuCallback callback, void* context, bool checked)
    : m_nKind(kind), m_sText(text), m_icons(10), m_pCallback(callback), m_nCommandId(commandId), m_pContext(context),
      m_pSubMenu(nullptr), m_bChecked(checked)
{
    if (icon != -1)
        m_icons.Add(icon);
}

inline CPopupMenuItem::CPopupMenuItem(int icon, const CZavString& text, int commandId, const CPopupMenu& subMenu)
    : m_nKind(KIND_SUBMENU), m_sText(text), m_icons(10), m_pCallback(nullptr), m_nCommandId(commandId),
      m_pContext(nullptr), m_pSubMenu(new (std::nothrow) CPopupMenu(subMenu)), m_bChecked(false)
{
    if (icon != -1)
        m_icons.Add(icon);
}

inline CPopupMenuItem::CPopupMenuItem(const CPopupMenuItem& other)
    : m_nKind(other.m_nKind), m_sText(other.m_sText), m_icons(other.m_icons), m_pCallback(other.m_pCallback),
      m_nCommandId(other.m_nCommandId), m_pContext(other.m_pContext),
      m_pSubMenu(other.m_pSubMenu ? new (std::nothrow) CPopupMenu(*other.m_pSubMenu) : nullptr),
      m_bChecked(other.m_bChecked)
{
}

inline CPopupMenuItem& CPopupMenuItem::operator=(const CPopupMenuItem& other)
{
    if (this == &other)
        return *this;
    CPopupMenu* copy = other.m_pSubMenu ? new (std::nothrow) CPopupMenu(*other.m_pSubMenu) : nullptr;
    delete m_pSubMenu;
    m_pSubMenu = copy;
    m_nKind = other.m_nKind;
    m_sText = other.m_sText;
    m_icons = other.m_icons;
    m_pCallback = other.m_pCallback;
    m_nCommandId = other.m_nCommandId;
    m_pContext = other.m_pContext;
    m_bChecked = other.m_bChecked;
    return *this;
}

inline CPopupMenuItem::~CPopupMenuItem()
{
    delete m_pSubMenu;
}
