// The message-window settings dialog: five pages that edit the settings record in place and
// tell the message window, when the dialog goes, which pages changed what it must apply.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "ZavWMUI_Dlg.h"
#include "TabbedDlg.h"

class CMessageWindowSettings;

// Implemented by the message window; not owned by the dialog.
class MMessageWindowSettingsObserver
{
public:
    // Once per changed page, from the page's destructor, in page order.
    virtual void OnSettingsChanged(int code) = 0;

protected:
    ~MMessageWindowSettingsObserver() {}
};

// One page; its code is its place in the dialog. Deleted with the dialog, and the deletion
// reports the code when an applied value differed from the record's.
class CMessageWindowSettingsPage : public UI::CZavWMUI_SettingsPan
{
public:
    enum TCode
    {
        ECodeHistory = 0,
        ECodeEditor = 1,
        ECodeSmilies = 2,
        ECodeReplies = 3,
        ECodeControlling = 4,
        ECodeCount = 5
    };

    CMessageWindowSettingsPage(int code, CMessageWindowSettings* settings, MMessageWindowSettingsObserver* observer);
    ~CMessageWindowSettingsPage() override;

    CZavString GetTitle() override;
    CZavArray<int> GetIcons() override;
    ZavTabDlg::TDialogInfo GetDialog() override;

    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

    int GetCode() const { return m_nCode; }
    bool IsChanged() const { return m_bChanged; }

private:
    void ExchangeHistory(bool save);
    void ExchangeEditor(bool save);
    void ExchangeSmilies(bool save);
    void ExchangeReplies(bool save);
    void ExchangeControlling(bool save);
    // Runs the font dialog on the description; a different choice replaces it at once.
    void ChangeFont(LOGFONTW& description);
    void EnableToolbarOptions();
    // Stores a value, setting the changed flag when it differs.
    void Store(int& field, int value);
    void Store(unsigned int& field, unsigned int value);
    bool Checked(int id) const;
    void SetCheck(int id, int value);

    int m_nCode;
    MMessageWindowSettingsObserver* m_pObserver;
    bool m_bChanged;
    CMessageWindowSettings* m_pSettings;
};

class CMessageWindowSettingsDlg : public CTabbedPagesDlg
{
public:
    // Neither is owned.
    CMessageWindowSettingsDlg(CMessageWindowSettings* settings, MMessageWindowSettingsObserver* observer);

    // Runs the dialog modally over the parent on the record, then destroys it (and with it
    // the pages, which report their changes to the observer).
    static void Run(HWND parent, CMessageWindowSettings* settings, MMessageWindowSettingsObserver* observer);

    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override;

private:
    CMessageWindowSettings* m_pSettings;
    MMessageWindowSettingsObserver* m_pObserver;
};
