// The options dialog's Connection page (the network manager's default proxy) and Accounts
// page (the protocols manager's accounts).
#pragma once
#include <windows.h>
#include "ZavWMUI_Dlg.h"
#include "OptionsDlg.h"
#include "NetConnection.h"
#include "ZavArray.h"

// Loads the network manager's defaults and stores them back only when the dialog stores
// its pages. Scrolls like the other option pages when the page is shorter than its fields.
class CConnectionOptionsPage : public COptionsPage
{
public:
    explicit CConnectionOptionsPage(COptionsDlg* dialog = nullptr);
    ~CConnectionOptionsPage() override;

    // "Connection" (54), tab image 55, template 134.
    CZavString GetTitle() override;
    CZavArray<int> GetIcons() override;
    ZavTabDlg::TDialogInfo GetDialog() override;

    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

    // The record the page's controls give now (what storing hands to the manager).
    CConnectionSettings ReadControls() const;

private:
    void ApplyEnabling();
};

// Lists the protocols manager's accounts. Adding an account and opening its settings act at
// once (the account's own dialog needs the account); deleting and moving wait until the
// options dialog stores its pages, so Cancel leaves the accounts as they were.
class CAccountsOptionsPage : public COptionsPage
{
public:
    explicit CAccountsOptionsPage(COptionsDlg* dialog = nullptr);
    ~CAccountsOptionsPage() override;

    // "Accounts" (53), tab image 54, template 130.
    CZavString GetTitle() override;
    CZavArray<int> GetIcons() override;
    ZavTabDlg::TDialogInfo GetDialog() override;

    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;
    void OnNotify(HWND from, int id, int code, NMHDR* header) override;
    void OnDrawItem(int id, DRAWITEMSTRUCT* item) override;
    void OnMeasureItem(int id, MEASUREITEMSTRUCT* item) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

    // The actions, as the buttons run them.
    void AddAccount();
    // Creates an account of the loaded protocol at that index, adds its row and opens its
    // settings; false when none was made.
    bool AddAccountOfProtocol(unsigned int protocolIndex);
    void OpenSettings();
    // Asks first: deleting an account deletes its stored data.
    void DeleteSelected();
    void MoveSelected(int step);

    int GetSelectedRow() const;
    int GetRowCount() const;
    unsigned int GetRowAccount(int row) const;

    // Accounts deleted on the page and not yet deleted in the protocols manager.
    int GetPendingDeleteCount() const { return m_deleted.GetCount(); }

private:
    void FillList();
    int InsertRow(int index, unsigned int accountId);
    void SelectRow(int row);
    // Deletes and reorders in the protocols manager as the list shows.
    void ApplyPending();
    void Layout();

    CZavArray<unsigned int> m_deleted;
};
