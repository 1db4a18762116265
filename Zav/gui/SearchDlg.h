// The contact search dialog: the account's search forms, then the "Result" page with the
// users found, the Search/Stop soft key and the hold menu of a result.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "TabbedDlg.h"
#include "PopupMenuModel.h"
#include "../../Uvo/account/UvoSearchRequest.h"

class CEventArg;
class CSearchDlg;
class CNotificationManager;
class MCLCtrlObserver;

// One result as the dialog keeps it.
class CSearchResultRow
{
public:
    enum { kNumber, kNick, kFirstName, kLastName, kEmail, kGenderAge, kTextCount };

    CSearchResultRow() : m_nContact(0), m_icons(1) {}

    unsigned int m_nContact;   // a not-in-list contact until "Send message" adds it to the list
    CZavArray<unsigned int> m_icons;
    CZavString m_texts[kTextCount];
};

// "F" for gender 1, "M" for 2, then the age (1 to 999), " - " between the two.
CZavString SearchGenderAgeText(unsigned int gender, unsigned int age);

// The last page: one owner-drawn list of the results (template 160, list 1022).
class CSearchResultsPage : public UI::CZavWMUI_SettingsPan
{
public:
    // The commands of the hold menu.
    enum { kCopyName = 0, kSendMessage = 1, kDetails = 2, kClear = 3 };

    explicit CSearchResultsPage(CSearchDlg* dialog);

    CZavString GetTitle() override;
    CZavArray<int> GetIcons() override;
    ZavTabDlg::TDialogInfo GetDialog() override;

    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnDrawItem(int id, DRAWITEMSTRUCT* item) override;
    void OnNotify(HWND from, int id, int code, NMHDR* header) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;

    HWND GetList() const;
    // The row under a screen point, -1 for none.
    int RowAt(POINT screen) const;
    // The hold menu for the row (-1: over empty space), as shown.
    void BuildHoldMenu(int row, CPopupMenu& menu);
    // What a choice of the hold menu does for the row.
    void RunHoldChoice(int row, const PopupMenuChoice& choice);

private:
    void ShowHoldMenu(POINT screen);
    static LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    CSearchDlg* m_pDialog;
    WNDPROC m_pListProc;
};

class CSearchDlg : public CTabbedPagesDlg
{
public:
    explicit CSearchDlg(unsigned int accountId);
    ~CSearchDlg() override;

    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override;
    // Save (the left key): starts a search, or stops the running one.
    int DoDataExchange(int save) override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    TCommandButton GetCommandButton() override;
    void OnCommandButton() override;

    // A result or (contact 0) the end of a search, on the GUI thread. Each search the dialog
    // starts is kept until its end arrives, so what a stopped or finished search still
    // sends is dropped by that search's own number.
    void OnSearchResult(const CSearchResultInfo& record);
    // Appends a row while searching; the first row of a search is selected.
    void AddResultRow(const CSearchResultInfo& record);
    // Frees the rows and empties the list.
    void ClearResults();

    unsigned int GetAccountId() const { return m_nAccountId; }
    bool IsSearching() const { return m_nSearching != 0; }
    // The number of the running search, 0 when none runs.
    unsigned int GetLiveSearch() const { return m_nLiveSearch; }
    int GetSearchPage() const { return m_nSearchPage; }
    int GetResultCount() const { return m_results.GetCount(); }
    // An index past the end gives the last row.
    CSearchResultRow& GetRow(int index) { return m_results.GetAt(index); }
    CSearchResultsPage* GetResultsPage() const { return m_pResultsPage; }
    int GetResultsTabId() const { return GetTabCount() - 1; }

private:
    struct CSearchRun
    {
        unsigned int m_nId;
        bool m_bStopped;
        // Stopped, but the account could not stop it: its end may never come.
        bool m_bMayNotEnd;
    };

    void StartSearch();
    void StopSearch();

    unsigned int m_nAccountId;
    long m_nSearching;            // 1 while a search runs; interlocked
    int m_nSearchPage;            // the form searched last, -1 before the first search
    CZavArray<CSearchResultRow> m_results;
    CSearchResultsPage* m_pResultsPage; // owned by the frame once given
    CZavArray<CSearchRun> m_runs; // searches whose end has not come, oldest first
    unsigned int m_nLastSearch;
    unsigned int m_nLiveSearch;
};

// The running dialog, null while none runs.
extern CSearchDlg* g_pSearchDlg;

// Runs the dialog for the account modally over the parent and deletes it.
void OpenSearchDialog(HWND parent, unsigned int accountId);
// A "Search result" on the GUI thread; an empty record (contact 0) ends a search.
void AddSearchResult(const CSearchResultInfo& record);
// The same straight from the event's arguments (the result or null); results for another
// account than the dialog's are dropped.
void OnSearchResultEvent(unsigned int accountId, CEventArg* result);
// What the main window gives the dialog: where a chat opens, where warnings go. Not owned.
void SetSearchDialogHost(MCLCtrlObserver* observer, CNotificationManager* notifications);
