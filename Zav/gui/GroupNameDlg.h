// "Group name": the small dialog the contact-list menus use to ask for a group's or a
// contact's name (template 107).
#pragma once
#include "ZavWMUI_BigDlg.h"
#include "ZavString.h"

class GroupNameDlg : public UI::CZavWMUI_BigDlg
{
public:
    explicit GroupNameDlg(const CZavString& name);
    ~GroupNameDlg() override;

    // 1 for OK, 2 for Cancel.
    int DoModal(HWND parent);
    const CZavString& GetName() const { return m_sName; }

    void OnInitDialog() override;
    void OnCommand(int code, int id, HWND control) override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

private:
    // OK: reads the name; an empty one keeps the dialog open.
    void Accept();

    CZavString m_sName;
};
