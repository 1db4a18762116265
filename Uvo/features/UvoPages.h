// The Uvo account's pages in the program's paged dialogs: the three options pages, the
// own and a contact's details (nine each) and the four find-user pages.
#pragma once
#include <stdint.h>
#include "UI/ZavWMUI_Dlg.h"
#include "ZavArray.h"
#include "ZavString.h"

class CUvoAccount;
struct CUvoSearchRequest;

// What every page shares: the skin's colours, its title, icon and template.
class CUvoPage : public UI::CZavWMUI_SettingsPan
{
public:
    CUvoPage(CUvoAccount* account, int titleId, int templateId, int iconPosition = -1)
        : m_pAccount(account), m_nTitleId(titleId), m_nTemplateId(templateId), m_nIconPosition(iconPosition)
    {
    }
    ~CUvoPage() override {}

    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;
    CZavString GetTitle() override;
    CZavArray<int> GetIcons() override;
    ZavTabDlg::TDialogInfo GetDialog() override;

protected:
    void SetLabel(int control, int textId);
    void SetText(int control, const CZavString& text);
    // At most maxChars characters of a control's text.
    CZavString Text(int control, int maxChars) const;
    bool IsChecked(int control) const;
    void SetChecked(int control, bool checked);

    CUvoAccount* m_pAccount;
    int m_nTitleId;
    int m_nTemplateId;
    int m_nIconPosition;
};

// ---- options ----

class CUvoAccountPage : public CUvoPage
{
public:
    explicit CUvoAccountPage(CUvoAccount* account);
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;

    // 1: an e-mail address, kept as typed; 0: only its digits kept; -1: nothing usable.
    static int NormalizeAccountName(const CZavString& typed, CZavString& result);
    // Shown in place of a saved password, which is kept only as its digest.
    static const wchar_t kPlaceholder[];
};

class CUvoConnectionPage : public CUvoPage
{
public:
    explicit CUvoConnectionPage(CUvoAccount* account);
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;

private:
    void EnableHostAndPort();
};

class CUvoAdditionalPage : public CUvoPage
{
public:
    explicit CUvoAdditionalPage(CUvoAccount* account);
    int DoDataExchange(int save) override;
};

// ---- details ----

// One of the nine pages of the own details (editable, sent to the server when changed).
class CDetailsPage : public CUvoPage
{
public:
    CDetailsPage(CUvoAccount* account, int index);
    ~CDetailsPage() override;
    int DoDataExchange(int save) override;

private:
    int m_nIndex;
    // Year, month and day the birthday picker was given (0, 0, 0: none).
    uint16_t m_shownBirthday[3];
};

// One of the nine pages of a contact's details (read-only but for the note).
class CContactDetailsPage : public CUvoPage
{
public:
    CContactDetailsPage(CUvoAccount* account, unsigned int contact, int index);
    ~CContactDetailsPage() override;
    int DoDataExchange(int save) override;

private:
    unsigned int m_nContact;
    int m_nIndex;
};

// ---- find user ----

// One of the four pages that write the account's search request.
class CFindUserPage : public CUvoPage
{
public:
    CFindUserPage(CUvoAccount* account, CUvoSearchRequest* request, int index);
    ~CFindUserPage() override;
    int DoDataExchange(int save) override;

private:
    CUvoSearchRequest* m_pRequest;
    int m_nIndex;
};

// Appends the pages of each set to the caller's array of page interfaces.
void AddOptionsPages(CUvoAccount* account, CZavArray<ZavTabDlg::IPan*>& pages);
void AddDetailsPages(CUvoAccount* account, CZavArray<ZavTabDlg::IPan*>& pages);
void AddContactDetailsPages(CUvoAccount* account, unsigned int contact, CZavArray<ZavTabDlg::IPan*>& pages);
void AddFindUserPages(CUvoAccount* account, CZavArray<ZavTabDlg::IPan*>& pages);

// The TLV values of the set-info request, little-endian; texts in code page 1251.
namespace SetInfoValue
{
void Text(const CZavString& text, CZavArray<uint8_t>& out);
void Email(const CZavString& text, CZavArray<uint8_t>& out);
void Word(uint16_t code, CZavArray<uint8_t>& out);
void Date(uint16_t year, uint16_t month, uint16_t day, CZavArray<uint8_t>& out);
void Interest(uint16_t category, const CZavString& keywords, CZavArray<uint8_t>& out);
} // namespace SetInfoValue

// A birthday as the contact page shows it: midnight of that day, "%c"; empty when it is not
// a date (years before 1970 included, without going through a Unix time).
CZavString FormatBirthday(unsigned int year, unsigned int month, unsigned int day);
