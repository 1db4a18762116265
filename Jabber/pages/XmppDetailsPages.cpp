// Details pages: fields by page, loaded from the details keys and saved back.
#include "XmppDetailsPages.h"
#include "XmppPagesRes.h"
#include "XmppAccount.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "CoreServices.h"
#include "ServiceGuids.h"
#include <windows.h>
#include <commctrl.h>
#include <time.h>
#include <string>

namespace
{
// Fills the details dialogs from stored keys and writes them back, driven by tables that pair a
// control with a key. Rows picks the table for a page, and DoDataExchange walks it in either
// direction; gender, birthday, age and the note are handled apart from the tables. Contact number
// 0 selects the own account, whose values live in the account's properties, while a contact's
// values live in its list item. The own pages store all their fields, and saving About also asks
// the account to publish; a contact's pages store only the note.
struct FieldRow
{
    int control;
    const wchar_t* key; // null: handled by the page itself
};

// Text ids of each page's labels, by row.
const int kLabels[CXmppDetailsPage::PageCount][6] = {
    {43, 44, 45, 46, 47, 0}, {48, 49, 50, 51, 52, 53}, {48, 49, 50, 51, 52, 53}, {54, 55, 56, 0, 0, 0},
    {57, 58, 59, 60, 61, 0}, {62, 65, 66, 67, 0, 0},   {68, 69, 0, 0, 0, 0},
};

// Control numbers count only within one page's dialog: 1006 is the country here and the middle
// name on General. The row with the null key ends each table, and the loops in DoDataExchange rely
// on it.
const FieldRow kHome[] = {{1006, L"Jabber: home country"}, {1008, L"Jabber: home state"}, {1007, L"Jabber: home city"},
                          {1009, L"Jabber: home zip"},     {1010, L"Jabber: home address"}, {1060, L"Jabber: home e-mail"},
                          {0, nullptr}};
const FieldRow kWork[] = {{1011, L"Jabber: work country"}, {1013, L"Jabber: work state"}, {1012, L"Jabber: work city"},
                          {1014, L"Jabber: work zip"},     {1015, L"Jabber: work address"}, {1059, L"Jabber: work e-mail"},
                          {0, nullptr}};
const FieldRow kCompany[] = {{1016, L"Jabber: work company"}, {1017, L"Jabber: work department"},
                             {1018, L"Jabber: work position"}, {0, nullptr}};
const FieldRow kPhones[] = {{1019, L"Jabber: home phone"}, {1020, L"Jabber: home fax"}, {1021, L"Jabber: cell phone"},
                            {1022, L"Jabber: work phone"}, {1023, L"Jabber: work fax"}, {0, nullptr}};
// The key texts are the names under which values are stored, here and on the contact's page; a key
// spelled differently would no longer find what was saved.
const FieldRow kOwnGeneral[] = {{1003, L"Jabber: display name"}, {1004, L"Jabber: first name"},
                                {1006, L"Jabber: midle name"},   {1005, L"Jabber: last name"}, {0, nullptr}};
// Differs from the own table only in the first row: control 1003 shows the nick name instead of
// the display name.
const FieldRow kContactGeneral[] = {{1003, L"Jabber: nick name"}, {1004, L"Jabber: first name"},
                                    {1006, L"Jabber: midle name"}, {1005, L"Jabber: last name"}, {0, nullptr}};
const FieldRow kPersonal[] = {{1026, L"Jabber: home page"}, {0, nullptr}};
const FieldRow kAbout[] = {{1028, L"Jabber: about"}, {0, nullptr}};

// Only General has separate tables for the own account and a contact. About comes through the
// default branch.
const FieldRow* Rows(int page, bool own)
{
    switch (page)
    {
    case CXmppDetailsPage::General: return own ? kOwnGeneral : kContactGeneral;
    case CXmppDetailsPage::Home: return kHome;
    case CXmppDetailsPage::Work: return kWork;
    case CXmppDetailsPage::Company: return kCompany;
    case CXmppDetailsPage::Phones: return kPhones;
    case CXmppDetailsPage::Personal: return kPersonal;
    default: return kAbout;
    }
}

// Dialog templates are looked up in this module; without a plug-in handle the module of the
// running program is used.
HINSTANCE Module()
{
    return g_hPluginModule ? static_cast<HINSTANCE>(g_hPluginModule) : GetModuleHandleW(nullptr);
}

void SetField(HWND dialog, int id, const CZavString& text)
{
    // Data() may be null, so an empty literal stands in for it; the copy also gives the text the
    // terminator that SetDlgItemTextW needs.
    std::wstring w(reinterpret_cast<const wchar_t*>(text.Data() ? text.Data() : reinterpret_cast<const unsigned short*>(L"")),
                   static_cast<size_t>(text.GetLength()));
    SetDlgItemTextW(dialog, id, w.c_str());
}

// Returns at most limit characters: a text of 300 with limit 255 keeps the first 255. The buffer
// has one extra place because GetWindowTextW also writes a terminator.
CZavString GetField(HWND dialog, int id, int limit)
{
    HWND field = GetDlgItem(dialog, id);
    int n = GetWindowTextLengthW(field);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(field, &text[0], n + 1);
    text.resize(static_cast<size_t>(n < limit ? n : limit));
    return CZavString(text.c_str());
}

// Accepts years 1 to 2099, months 1 to 12 and days 1 to 31. The three zeros that SavePersonal
// writes for an unset birthday are therefore refused.
bool DateInRange(unsigned short year, unsigned char month, unsigned char day)
{
    return year > 0 && year < 2100 && month > 0 && month < 13 && day > 0 && day < 32;
}
}

CXmppDetailsPage::CXmppDetailsPage(CXmppAccount* account, unsigned int contact, int page)
    : m_pAccount(account), m_nContact(contact), m_nPage(page)
{
}

CZavString CXmppDetailsPage::GetTitle()
{
    // The page titles are consecutive texts in the order of the page enum: General is 36, Phones
    // (page 4) is 40, About is 42. Moving a page in the enum shifts its title.
    return XmppText(36 + m_nPage);
}

CZavArray<int> CXmppDetailsPage::GetIcons()
{
    return CZavArray<int>(1);
}

ZavTabDlg::TDialogInfo CXmppDetailsPage::GetDialog()
{
    // The own birthday is a date picker.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES};
    // The date picker's window class must be registered before a dialog that contains one is
    // created.
    InitCommonControlsEx(&controls);
    // Each set of dialogs needs consecutive resource ids in page order, since the page number is
    // added to the id of its General dialog.
    ZavTabDlg::TDialogInfo info = {Module(), (Own() ? IDD_XMPP_OWN_GENERAL : IDD_XMPP_CONTACT_GENERAL) + m_nPage};
    return info;
}

HBRUSH CXmppDetailsPage::GetBkBrush()
{
    // The service is looked up on each call, and the base class's brush serves when there is none.
    Services::CCoreService* core = static_cast<Services::CCoreService*>(m_pAccount->GetBus()->GetService(GUID_CoreService));
    return core ? core->GetBkBrush() : UI::CZavWMUI_SettingsPan::GetBkBrush();
}

COLORREF CXmppDetailsPage::GetTextColor()
{
    Services::CCoreService* core = static_cast<Services::CCoreService*>(m_pAccount->GetBus()->GetService(GUID_CoreService));
    return core ? static_cast<COLORREF>(core->GetTextColor()) : UI::CZavWMUI_SettingsPan::GetTextColor();
}

// Returns false both when the key cannot be read and when the service is missing, so callers
// simply leave the control alone. ReadWord and ReadByte choose between account and list item in
// the same way.
bool CXmppDetailsPage::Read(const wchar_t* key, CZavString& out)
{
    if (Own())
    {
        Services::CProtocolsManager* pm =
            static_cast<Services::CProtocolsManager*>(m_pAccount->GetBus()->GetService(GUID_ProtocolsManager));
        return pm && pm->GetAccountString(m_pAccount->GetAccountId(), CZavString(key), out);
    }
    Services::CContactListData* list =
        static_cast<Services::CContactListData*>(m_pAccount->GetBus()->GetService(GUID_ContactList));
    return list && list->GetItemString(m_nContact, CZavString(key), out);
}

bool CXmppDetailsPage::ReadWord(const wchar_t* key, unsigned short& out)
{
    if (Own())
    {
        Services::CProtocolsManager* pm =
            static_cast<Services::CProtocolsManager*>(m_pAccount->GetBus()->GetService(GUID_ProtocolsManager));
        return pm && pm->GetAccountWord(m_pAccount->GetAccountId(), CZavString(key), &out);
    }
    Services::CContactListData* list =
        static_cast<Services::CContactListData*>(m_pAccount->GetBus()->GetService(GUID_ContactList));
    return list && list->GetItemWord(m_nContact, CZavString(key), &out);
}

bool CXmppDetailsPage::ReadByte(const wchar_t* key, unsigned char& out)
{
    if (Own())
    {
        Services::CProtocolsManager* pm =
            static_cast<Services::CProtocolsManager*>(m_pAccount->GetBus()->GetService(GUID_ProtocolsManager));
        return pm && pm->GetAccountByte(m_pAccount->GetAccountId(), CZavString(key), &out);
    }
    Services::CContactListData* list =
        static_cast<Services::CContactListData*>(m_pAccount->GetBus()->GetService(GUID_ContactList));
    return list && list->GetItemByte(m_nContact, CZavString(key), &out);
}

// Writes to the account's properties whatever the page, so it must be called only for own pages; a
// contact's note goes to the list directly.
void CXmppDetailsPage::Write(const wchar_t* key, const CZavString& value)
{
    Services::CProtocolsManager* pm =
        static_cast<Services::CProtocolsManager*>(m_pAccount->GetBus()->GetService(GUID_ProtocolsManager));
    if (pm)
        pm->SetAccountString(m_pAccount->GetAccountId(), CZavString(key), &value);
}

// Loads the controls when save is 0, otherwise stores them; both ways return 1.
int CXmppDetailsPage::DoDataExchange(int save)
{
    HWND d = m_hWnd;
    const FieldRow* rows = Rows(m_nPage, Own());
    if (!save)
    {
        // A text id of 0 marks a label the page does not have. On Personal, index 1 is the age
        // label, which only a contact's dialog gets.
        for (int i = 0; i < 6; ++i)
            if (kLabels[m_nPage][i] && !(m_nPage == Personal && Own() && i == 1)) // no age on the own page
                SetField(d, IDC_XMPP_D_LABEL + i, XmppText(kLabels[m_nPage][i]));
        CZavString value;
        if (m_nPage == General && Read(L"Account name", value))
            SetField(d, IDC_XMPP_D_ACCOUNT, value);
        // A key that cannot be read leaves its control as it is.
        for (const FieldRow* r = rows; r->key; ++r)
            if (Read(r->key, value))
                SetField(d, r->control, value);
        if (m_nPage == Personal)
            LoadPersonal();
        if (m_nPage == About && Read(L"Jabber: notes", value))
            SetField(d, IDC_XMPP_D_NOTE, value);
        return 1;
    }
    Services::CContactListData* list =
        static_cast<Services::CContactListData*>(m_pAccount->GetBus()->GetService(GUID_ContactList));
    if (!Own())
    {
        // The note is the only thing saved for a contact, up to 1023 characters; the other fields
        // show what the contact's vCard supplied.
        if (m_nPage == About && list)
            list->SetItemString(m_nContact, CZavString(L"Jabber: notes"), GetField(d, IDC_XMPP_D_NOTE, 1023));
        return 1;
    }
    if (m_nPage == Personal)
        SavePersonal();
    if (m_nPage == About && list)
        Write(L"Jabber: notes", GetField(d, IDC_XMPP_D_NOTE, 1023));
    for (const FieldRow* r = rows; r->key; ++r)
        Write(r->key, GetField(d, r->control, 255));
    // Posted after this page's rows are written, because the publish builds the vCard from the
    // stored keys. The other own pages only store theirs.
    if (m_nPage == About)
        m_pAccount->PostPublishVCard();
    return 1;
}

void CXmppDetailsPage::LoadPersonal()
{
    HWND d = m_hWnd;
    CZavString gender;
    bool hasGender = Read(L"Jabber: gender", gender);
    unsigned short year = 0;
    unsigned char month = 0, day = 0;
    // The date counts as present only if all three keys can be read; the first failure skips the
    // remaining reads.
    bool hasDate = ReadWord(L"Jabber: birth year", year) && ReadByte(L"Jabber: birth month", month) &&
                   ReadByte(L"Jabber: birth day", day);
    if (Own())
    {
        HWND combo = ::GetDlgItem(d, IDC_XMPP_D_GENDER);
        // Loading can happen more than once, so the list is filled only while empty. The order
        // fixes the indices: 0 blank, 1 female, 2 male, the same numbers SavePersonal reads back.
        if (SendMessageW(combo, CB_GETCOUNT, 0, 0) == 0)
        {
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
            for (int id : {63, 64})
            {
                CZavString text = XmppText(id);
                std::wstring w(reinterpret_cast<const wchar_t*>(text.Data()), static_cast<size_t>(text.GetLength()));
                SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
            }
        }
        if (!hasGender)
            SendMessageW(combo, CB_SETCURSEL, 0, 0);
        else if (gender == CZavString(L"Female"))
            SendMessageW(combo, CB_SETCURSEL, 1, 0);
        else if (gender == CZavString(L"Male"))
            SendMessageW(combo, CB_SETCURSEL, 2, 0);
        if (hasDate)
        {
            HWND picker = ::GetDlgItem(d, IDC_XMPP_D_BIRTHDAY);
            // A stored date out of range, such as 0/0/0, sets the picker to no date.
            if (DateInRange(year, month, day))
            {
                SYSTEMTIME t = {};
                t.wYear = year;
                t.wMonth = month;
                t.wDay = day;
                SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
            }
            else
                SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0);
        }
        return;
    }
    // The stored words are English, so the two known ones are replaced by the plug-in's own texts;
    // another word is shown as it came.
    if (hasGender)
        SetField(d, IDC_XMPP_D_GENDER, gender == CZavString(L"Female") ? XmppText(63)
                                       : gender == CZavString(L"Male") ? XmppText(64)
                                                                       : gender);
    unsigned char age = 0;
    if (ReadByte(L"Jabber: age", age))
        SetDlgItemInt(d, IDC_XMPP_D_AGE, age, FALSE);
    if (hasDate && DateInRange(year, month, day))
    {
        struct tm t = {};
        // struct tm counts years from 1900 and months from 0: 12 March 1985 becomes 85, 2, 12. The
        // negative tm_isdst below lets the C library decide on summer time.
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_isdst = -1;
        time_t when = mktime(&t);
        // When mktime cannot represent the date it returns -1, and the field stays as it is.
        if (when != static_cast<time_t>(-1))
            SetField(d, IDC_XMPP_D_BIRTHDAY, CZavTime(static_cast<unsigned int>(when)).ToString(CZavString(L"%c")));
    }
}

void CXmppDetailsPage::SavePersonal()
{
    HWND d = m_hWnd;
    LRESULT choice = SendDlgItemMessageW(d, IDC_XMPP_D_GENDER, CB_GETCURSEL, 0, 0);
    // Stored as English words whatever language the list shows, since LoadPersonal compares with
    // these. The blank entry and no selection both store an empty text.
    Write(L"Jabber: gender", CZavString(choice == 1 ? L"Female" : choice == 2 ? L"Male" : L""));
    SYSTEMTIME t = {};
    bool valid = SendDlgItemMessageW(d, IDC_XMPP_D_BIRTHDAY, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)) == GDT_VALID;
    Services::CProtocolsManager* pm =
        static_cast<Services::CProtocolsManager*>(m_pAccount->GetBus()->GetService(GUID_ProtocolsManager));
    if (!pm)
        return;
    // With no date chosen all three parts are written as 0. This overwrites an earlier birthday,
    // and DateInRange refuses the zeros at the next load.
    unsigned short year = valid ? t.wYear : 0;
    unsigned char month = valid ? static_cast<unsigned char>(t.wMonth) : 0;
    unsigned char day = valid ? static_cast<unsigned char>(t.wDay) : 0;
    pm->SetAccountWord(m_pAccount->GetAccountId(), CZavString(L"Jabber: birth year"), &year);
    pm->SetAccountByte(m_pAccount->GetAccountId(), CZavString(L"Jabber: birth month"), &month);
    pm->SetAccountByte(m_pAccount->GetAccountId(), CZavString(L"Jabber: birth day"), &day);
}
