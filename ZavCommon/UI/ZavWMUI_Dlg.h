// Dialogs from templates with a load/save step, tab pages and settings pages.
#pragma once
#include "ZavWMUI_Wnd.h"
#include "ZavTabDlg_IPan.h"

namespace UI
{

// A dialog run from a template, modal or modeless. The object is bound at the dialog's
// initialisation; its owner deletes it, and the destructor destroys a dialog still open.
class ZAVCOMMON_API CZavWMUI_Dlg : public CZavWMUI_WndBase
{
public:
    virtual void OnInitDialog();
    // 0 loads the controls from the data; 1 saves them into the data and may refuse with 0.
    virtual int DoDataExchange(int save);

    // Runs the template modally; the end result, or -1 when it can't be found or run.
    int DoModal(int templateId, HINSTANCE instance, HWND parent);
    // The same, modeless; the dialog, or null.
    HWND Create(int templateId, HINSTANCE instance, HWND parent);
    // OK (1) first saves with DoDataExchange(1): a refused save keeps the dialog open and
    // returns 0. Other results end it at once. 1 when ended.
    int EndDialog(int result);
    HWND GetDlgItem(int id) const;

    // Initialisation: OnInitDialog, then DoDataExchange(0).
    void OnCreate() override;
    // Close request (the desktop's close box too): Cancel, without saving.
    void OnClose() override;

    static INT_PTR CALLBACK sDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// A tab page; it can be created as the shared library's empty child dialog.
class ZAVCOMMON_API CZavWMUI_TabPan : public CZavWMUI_Dlg
{
public:
    // Modeless, hidden, from the empty child template 102 of the shared library.
    HWND CreateEmpty(HWND parent);
};

// A settings page contributed to the program's paged dialogs.
class ZAVCOMMON_API CZavWMUI_SettingsPan : public CZavWMUI_Dlg, public ZavTabDlg::IPan
{
public:
    // Modeless child of the parent, from the template GetDialog names.
    HWND Create(HWND parent);
};

} // namespace UI
