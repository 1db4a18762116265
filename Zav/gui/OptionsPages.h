// The options dialog's pages over the global settings record, made in their order.
#pragma once
#include "OptionsDlg.h"
#include "GlobalSettings.h"

// Appends the ten pages in their order; the frame owns them once it has them.
void AppendOptionsPages(COptionsDlg* dialog, CZavArray<ZavTabDlg::IPan*>& pages);

// ---- Drop-down list helpers shared by the pages ----
// Fills the list with the names and selects the one equal to current, else the first.
void FillNameList(HWND list, const CZavArray<CZavString>& names, const CZavString& current);
// The selected name; false when nothing is selected (an empty list), so a stored name is
// never replaced by an empty one.
bool GetSelectedName(HWND list, CZavString& name);

class CGeneralOptionsPage : public COptionsPage
{
public:
    explicit CGeneralOptionsPage(COptionsDlg* dialog);
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;
};

class CContactListOptionsPage : public COptionsPage
{
public:
    explicit CContactListOptionsPage(COptionsDlg* dialog);
    void OnInitDialog() override;
    int DoDataExchange(int save) override;
};

class CEventsOptionsPage : public COptionsPage
{
public:
    explicit CEventsOptionsPage(COptionsDlg* dialog);
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;

private:
    void ApplyEnabling();
};

// The alert list edited in the editor waits here until the dialog stores the page.
class CAlertsOptionsPage : public COptionsPage
{
public:
    explicit CAlertsOptionsPage(COptionsDlg* dialog);
    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;

    // What the editor's OK hands over, as the "Alerts..." button does.
    void TakeEditedAlerts(const CAlertList& alerts);

private:
    void ApplyEnabling();

    bool m_bAlertsEdited;
    CAlertList m_editedAlerts;
};

// The colours edited in the editor wait here until the dialog stores the page.
class CInterfaceOptionsPage : public COptionsPage
{
public:
    explicit CInterfaceOptionsPage(COptionsDlg* dialog);
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;

    void TakeEditedColors(const COLORREF* colors);

private:
    void ApplyEnabling();

    bool m_bColorsEdited;
    COLORREF m_editedColors[ZAV_SKIN_COLOR_COUNT];
};

class CHistoryOptionsPage : public COptionsPage
{
public:
    enum { kMinShown = 1, kMaxShown = 20 };
    explicit CHistoryOptionsPage(COptionsDlg* dialog);
    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;

private:
    void ApplyEnabling();
};

class CAntiSpamOptionsPage : public COptionsPage
{
public:
    explicit CAntiSpamOptionsPage(COptionsDlg* dialog);
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;

private:
    void ApplyEnabling();
};

class CHardwareOptionsPage : public COptionsPage
{
public:
    explicit CHardwareOptionsPage(COptionsDlg* dialog);
    int DoDataExchange(int save) override;
};
