// The XMPP account's pages in the program's options dialog: the account page (identity,
// password, resource, server, port, secure socket) and the expert page (connection host,
// port, stream compression).
#pragma once
#include "ZavWMUI_Dlg.h"

class CXmppAccount;
class CXmppExpertPage;

class CXmppAccountPage : public UI::CZavWMUI_SettingsPan
{
public:
    CXmppAccountPage(CXmppAccount* account, CXmppExpertPage* expert) : m_pAccount(account), m_pExpert(expert) {}
    CZavString GetTitle() override;
    CZavArray<int> GetIcons() override;
    ZavTabDlg::TDialogInfo GetDialog() override;
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

private:
    CXmppAccount* m_pAccount;
    CXmppExpertPage* m_pExpert;
    bool m_bLoading = false;
    bool m_bPasswordEdited = false; // the mask stands for the stored password until typed over
};

class CXmppExpertPage : public UI::CZavWMUI_SettingsPan
{
public:
    explicit CXmppExpertPage(CXmppAccount* account) : m_pAccount(account) {}
    CZavString GetTitle() override;
    CZavArray<int> GetIcons() override;
    ZavTabDlg::TDialogInfo GetDialog() override;
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;
    // The account page's SSL box writes the port here too.
    void SetPort(unsigned int port);

private:
    CXmppAccount* m_pAccount;
};

// Whether the account page shows a typed password in clear (plug-in wide, not saved).
bool& XmppShowPassword();
