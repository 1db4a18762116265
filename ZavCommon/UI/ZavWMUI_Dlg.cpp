// Dialogs from templates with a load/save step, tab pages and settings pages.
#include "ZavWMUI_Dlg.h"
#include "ZavFile.h"
#include "ZavCommonRes.h"

namespace UI
{

namespace
{
const DLGTEMPLATE* LoadTemplate(int templateId, HINSTANCE instance)
{
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));
    if (!resource)
        return nullptr;
    HGLOBAL loaded = LoadResource(instance, resource);
    return loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}
} // namespace

void CZavWMUI_Dlg::OnInitDialog() {}

int CZavWMUI_Dlg::DoDataExchange(int /*save*/)
{
    return 1;
}

int CZavWMUI_Dlg::DoModal(int templateId, HINSTANCE instance, HWND parent)
{
    const DLGTEMPLATE* tpl = LoadTemplate(templateId, instance);
    if (!tpl)
        return -1;
    return static_cast<int>(DialogBoxIndirectParamW(instance, tpl, parent, sDlgProc, reinterpret_cast<LPARAM>(this)));
}

HWND CZavWMUI_Dlg::Create(int templateId, HINSTANCE instance, HWND parent)
{
    const DLGTEMPLATE* tpl = LoadTemplate(templateId, instance);
    if (!tpl)
        return nullptr;
    return CreateDialogIndirectParamW(instance, tpl, parent, sDlgProc, reinterpret_cast<LPARAM>(this));
}

int CZavWMUI_Dlg::EndDialog(int result)
{
    if (result == IDOK && !DoDataExchange(1))
        return 0;
    ::EndDialog(m_hWnd, result);
    return 1;
}

HWND CZavWMUI_Dlg::GetDlgItem(int id) const
{
    return ::GetDlgItem(m_hWnd, id);
}

void CZavWMUI_Dlg::OnCreate()
{
    OnInitDialog();
    DoDataExchange(0);
}

void CZavWMUI_Dlg::OnClose()
{
    ::EndDialog(m_hWnd, IDCANCEL);
}

INT_PTR CALLBACK CZavWMUI_Dlg::sDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        CZavWMUI_Dlg* created = reinterpret_cast<CZavWMUI_Dlg*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(created));
        if (!created)
            return FALSE;
        created->m_hWnd = hwnd;
        return created->WndProc(message, wParam, lParam);
    }
    CZavWMUI_Dlg* self = reinterpret_cast<CZavWMUI_Dlg*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self)
        return FALSE;
    if (message == WM_NCDESTROY)
    {
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        return FALSE;
    }
    INT_PTR result = self->WndProc(message, wParam, lParam);
    // Handled, so the dialog manager does not turn the close box into IDCANCEL, which a
    // full-screen dialog may take as its save-and-close button.
    if (message == WM_CLOSE)
        return TRUE;
    return result;
}

HWND CZavWMUI_TabPan::CreateEmpty(HWND parent)
{
    return CZavWMUI_Dlg::Create(IDD_ZAV_EMPTYPAGE, static_cast<HINSTANCE>(GetZavCommonInstance()), parent);
}

HWND CZavWMUI_SettingsPan::Create(HWND parent)
{
    ZavTabDlg::TDialogInfo info = GetDialog();
    return CZavWMUI_Dlg::Create(info.nTemplateId, info.hInstance, parent);
}

} // namespace UI
