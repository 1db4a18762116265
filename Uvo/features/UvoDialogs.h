// The Uvo account's small dialogs: the authorization reason, an x-status's texts and a
// new contact. Each runs modally from a menu command on the window thread.
#pragma once
#include "UI/ZavWMUI_BigDlg.h"
#include "ZavArray.h"
#include "ZavString.h"

class CUvoAccount;

// The shared frame: the skin's background, "OK" and "Cancel" on the soft keys.
class CUvoSoftKeyDlg : public UI::CZavWMUI_BigDlg
{
public:
    explicit CUvoSoftKeyDlg(CUvoAccount* account) : m_pAccount(account) {}

    HBRUSH GetBkBrush() override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    void OnCommand(int code, int id, HWND control) override;
    // Reads the controls; false keeps the dialog open.
    virtual bool OnOk() = 0;

protected:
    // At most 255 characters of a control's text.
    CZavString ItemText(int id) const;

    CUvoAccount* m_pAccount;
};

class CAuthRequestDlg : public CUvoSoftKeyDlg
{
public:
    CAuthRequestDlg(CUvoAccount* account, const CZavString& reason) : CUvoSoftKeyDlg(account), m_reason(reason) {}
    ~CAuthRequestDlg() override {}

    static bool Run(CUvoAccount* account, CZavString& reason);

    void OnInitDialog() override;
    bool OnOk() override;

    CZavString m_reason;
};

class CXStatusDlg : public CUvoSoftKeyDlg
{
public:
    CXStatusDlg(CUvoAccount* account, const CZavString& title, const CZavString& text)
        : CUvoSoftKeyDlg(account), m_title(title), m_text(text)
    {
    }
    ~CXStatusDlg() override {}

    static bool Run(CUvoAccount* account, CZavString& title, CZavString& text);

    void OnInitDialog() override;
    bool OnOk() override;

    CZavString m_title;
    CZavString m_text;
};

class CAddContactDlg : public CUvoSoftKeyDlg
{
public:
    CAddContactDlg(CUvoAccount* account, const CZavString& uin, const CZavString& name, const CZavString& group)
        : CUvoSoftKeyDlg(account), m_uin(uin), m_name(name), m_group(group), m_groups(10)
    {
    }
    ~CAddContactDlg() override {}

    void OnInitDialog() override;
    bool OnOk() override;

    CZavString m_uin;
    CZavString m_name;
    CZavString m_group;
    CZavArray<CZavString> m_groups;
};
