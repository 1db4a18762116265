// The own details pages (edited, and sent to the server as a set-info request of the
// changed fields) and a contact's details pages (shown, only the note is written).
#include <new>
#include <windows.h>
#include <commctrl.h>
#include "UvoPages.h"
#include "UvoAccount.h"
#include "UvoDialogsRes.h"
#include "ReferenceLists.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "MetaPackets.h"
#include "UvoAccountUtil.h"
#include "Wire.h"
#include "ZavFile.h"

using namespace Services;
using namespace UvoAccountUtil;

namespace
{

const int kMaxFieldChars = 254;
const int kMaxNoteChars = 1023;

enum FieldKind
{
    kText,
    kEmail,
    kWord,     // a code of a reference list, u16
    kByteCode, // a code of a reference list, u8
    kReadOnly  // shown on both sets, never sent
};

struct CField
{
    int page; // 0 to 8
    int label;
    int textId;
    int control;
    FieldKind kind;
    const wchar_t* key;
    uint16_t tlv;
    ReferenceListKind list;
};

// The plain fields, in the order their values are sent. The birthday, languages, interests
// and the About page have rules of their own.
const CField kFields[] = {
    {0, 1056, 75, 1002, kReadOnly, L"Account name", 0, RefListCount},
    {0, 1057, 76, 1003, kText, L"Uvo: nick name", 0x0154, RefListCount},
    {0, 1058, 77, 1004, kText, L"Uvo: first name", 0x0140, RefListCount},
    {0, 1059, 78, 1005, kText, L"Uvo: last name", 0x014A, RefListCount},
    {0, 1060, 79, 1006, kEmail, L"Uvo: e-mail", 0x015E, RefListCount},
    {1, 1061, 80, 1007, kWord, L"Uvo: home country code", 0x01A4, RefCountries},
    {1, 1062, 81, 1008, kText, L"Uvo: home city", 0x0190, RefListCount},
    {1, 1063, 82, 1009, kText, L"Uvo: home state", 0x019A, RefListCount},
    {1, 1064, 83, 1010, kText, L"Uvo: home zip", 0x026C, RefListCount},
    {1, 1065, 84, 1011, kText, L"Uvo: home address", 0x0262, RefListCount},
    {2, 1066, 80, 1012, kWord, L"Uvo: work country code", 0x02B2, RefCountries},
    {2, 1067, 81, 1013, kText, L"Uvo: work city", 0x029E, RefListCount},
    {2, 1068, 82, 1014, kText, L"Uvo: work state", 0x02A8, RefListCount},
    {2, 1070, 83, 1015, kText, L"Uvo: work zip", 0x02BC, RefListCount},
    {2, 1072, 84, 1016, kText, L"Uvo: work address", 0x0294, RefListCount},
    {3, 1073, 85, 1017, kText, L"Uvo: work company", 0x01AE, RefListCount},
    {3, 1074, 86, 1018, kText, L"Uvo: work department", 0x01B8, RefListCount},
    {3, 1075, 87, 1019, kWord, L"Uvo: work ocupation code", 0x01CC, RefOccupations},
    {3, 1076, 88, 1020, kText, L"Uvo: work position", 0x01C2, RefListCount},
    {3, 1077, 89, 1021, kText, L"Uvo: work webpage", 0x02DA, RefListCount},
    {4, 1078, 90, 1022, kText, L"Uvo: home phone", 0x0276, RefListCount},
    {4, 1080, 91, 1023, kText, L"Uvo: home fax", 0x0280, RefListCount},
    {4, 1081, 92, 1024, kText, L"Uvo: cell phone", 0x028A, RefListCount},
    {4, 1082, 93, 1025, kText, L"Uvo: work phone", 0x02C6, RefListCount},
    {4, 1083, 94, 1026, kText, L"Uvo: work fax", 0x02D0, RefListCount},
    {5, 1084, 95, 1028, kByteCode, L"Uvo: gender", 0x017C, RefGender},
    {5, 1086, 97, 1030, kByteCode, L"Uvo: marital status code", 0x033E, RefMaritalStatus},
    {5, 1087, 98, 1031, kText, L"Uvo: homepage", 0x0213, RefListCount},
    {6, 1089, 80, 1032, kWord, L"Uvo: country code", 0x0334, RefCountries},
    {6, 1090, 81, 1033, kText, L"Uvo: city", 0x0320, RefListCount},
    {6, 1091, 82, 1034, kText, L"Uvo: state", 0x032A, RefListCount},
};

const int kOwnTemplates[9] = {IDD_UVO_DETAILS_GENERAL,   IDD_UVO_DETAILS_HOME,     IDD_UVO_DETAILS_WORK,
                              IDD_UVO_DETAILS_COMPANY,   IDD_UVO_DETAILS_PHONES,   IDD_UVO_DETAILS_PERSONAL,
                              IDD_UVO_DETAILS_ORIGIN,    IDD_UVO_DETAILS_INTERESTS, IDD_UVO_DETAILS_ABOUT};
const int kContactTemplates[9] = {IDD_UVO_CONTACT_GENERAL,   IDD_UVO_CONTACT_HOME,     IDD_UVO_CONTACT_WORK,
                                  IDD_UVO_CONTACT_COMPANY,   IDD_UVO_CONTACT_PHONES,   IDD_UVO_CONTACT_PERSONAL,
                                  IDD_UVO_CONTACT_ORIGIN,    IDD_UVO_CONTACT_INTERESTS, IDD_UVO_CONTACT_ABOUT};

const int kLanguageLists[3] = {1045, 1046, 1047};
const wchar_t* const kLanguageKeys[3] = {L"Uvo: spoken language1", L"Uvo: spoken language2",
                                         L"Uvo: spoken language3"};
const int kInterestLists[4] = {1039, 1040, 1041, 1042};
const int kInterestEdits[4] = {1036, 1037, 1038, 1035};
const wchar_t* const kInterestKeys[4] = {L"Uvo: interest1", L"Uvo: interest2", L"Uvo: interest3", L"Uvo: interest4"};
const wchar_t* const kKeywordKeys[4] = {L"Uvo: interest keys1", L"Uvo: interest keys2", L"Uvo: interest keys3",
                                        L"Uvo: interest keys4"};

// The stored details: the account's properties (contact 0) or a contact's.
class CDetailsStore
{
public:
    CDetailsStore(CUvoAccount* account, unsigned int contact) : m_contact(contact)
    {
        CServicesManager* bus = account ? account->GetBus() : nullptr;
        m_account = account ? account->GetAccountId() : 0;
        m_pm = bus ? static_cast<CProtocolsManager*>(bus->GetService(GUID_ProtocolsManager)) : nullptr;
        m_cl = bus ? static_cast<CContactListData*>(bus->GetService(GUID_ContactList)) : nullptr;
    }
    bool Usable() const { return m_contact ? m_cl != nullptr : m_pm != nullptr; }
    bool GetString(const wchar_t* key, CZavString& out)
    {
        if (m_contact)
            return m_cl && m_cl->GetItemString(m_contact, Key(key), out);
        return m_pm && m_pm->GetAccountString(m_account, Key(key), out);
    }
    bool GetWord(const wchar_t* key, uint16_t& out)
    {
        unsigned short v = 0;
        bool ok = m_contact ? m_cl && m_cl->GetItemWord(m_contact, Key(key), &v)
                            : m_pm && m_pm->GetAccountWord(m_account, Key(key), &v);
        if (ok)
            out = v;
        return ok;
    }
    bool GetByte(const wchar_t* key, uint8_t& out)
    {
        unsigned char v = 0;
        bool ok = m_contact ? m_cl && m_cl->GetItemByte(m_contact, Key(key), &v)
                            : m_pm && m_pm->GetAccountByte(m_account, Key(key), &v);
        if (ok)
            out = v;
        return ok;
    }
    void SetString(const wchar_t* key, const CZavString& value)
    {
        if (m_contact && m_cl)
            m_cl->SetItemString(m_contact, Key(key), value);
        else if (!m_contact && m_pm)
            m_pm->SetAccountString(m_account, Key(key), &value);
    }
    void SetWord(const wchar_t* key, uint16_t value)
    {
        unsigned short v = value;
        if (!m_contact && m_pm)
            m_pm->SetAccountWord(m_account, Key(key), &v);
    }
    void SetByte(const wchar_t* key, uint8_t value)
    {
        unsigned char v = value;
        if (!m_contact && m_pm)
            m_pm->SetAccountByte(m_account, Key(key), &v);
    }
    // A code read as the wider of the two forms.
    bool GetCode(FieldKind kind, const wchar_t* key, uint32_t& out)
    {
        if (kind == kWord)
        {
            uint16_t v = 0;
            bool ok = GetWord(key, v);
            out = v;
            return ok;
        }
        uint8_t v = 0;
        bool ok = GetByte(key, v);
        out = v;
        return ok;
    }

private:
    unsigned int m_contact;
    unsigned int m_account;
    CProtocolsManager* m_pm;
    CContactListData* m_cl;
};

void AddTlv(CTlvChain& chain, uint16_t type, const CZavArray<uint8_t>& value)
{
    chain.Add(CTlv(type, static_cast<uint16_t>(value.GetCount()), value.GetCount() ? &value[0] : nullptr));
}

bool IsDate(unsigned int year, unsigned int month, unsigned int day)
{
    return year > 0 && year < 2100 && month > 0 && month < 13 && day > 0 && day < 32;
}

// Selects the entry of the code. A code the list lacks selects nothing, so that an
// untouched list keeps it instead of storing and sending the empty entry's 0.
void SelectCode(HWND dialog, int control, uint32_t code)
{
    HWND box = GetDlgItem(dialog, control);
    LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    LRESULT at = CB_ERR;
    for (LRESULT i = 0; i < count && at == CB_ERR; ++i)
        if (static_cast<uint32_t>(SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == code)
            at = i;
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// The control's whole text when it still equals the stored one (a longer stored value left
// alone stays as it was), else at most maxChars of it.
CZavString FieldText(HWND dialog, int control, const CZavString& stored, int maxChars)
{
    HWND edit = GetDlgItem(dialog, control);
    int length = edit ? GetWindowTextLengthW(edit) : 0;
    if (length <= 0)
        return CZavString();
    CZavArray<wchar_t> buffer(length + 1);
    for (int i = 0; i <= length; ++i)
        buffer.Add(0);
    int n = GetWindowTextW(edit, &buffer[0], length + 1);
    CZavString whole(&buffer[0], n);
    if (whole == stored || n <= maxChars)
        return whole;
    return CZavString(&buffer[0], maxChars);
}

// The selected entry's code; false when nothing is selected (the stored value stays).
bool SelectedCode(HWND dialog, int control, uint32_t& code)
{
    HWND box = GetDlgItem(dialog, control);
    LRESULT at = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR)
        return false;
    code = static_cast<uint32_t>(SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    return true;
}

void EnsureDatePicker()
{
    static bool done = false;
    if (done)
        return;
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_DATE_CLASSES};
    done = InitCommonControlsEx(&init) != FALSE;
}

// Year, month and day of the picker, or 0, 0, 0 when it shows no date.
void PickerDate(HWND picker, uint16_t& year, uint16_t& month, uint16_t& day)
{
    SYSTEMTIME time = {};
    if (SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) == GDT_VALID)
    {
        year = time.wYear;
        month = time.wMonth;
        day = time.wDay;
    }
    else
        year = month = day = 0;
}

} // namespace

// ---- the value forms ----

namespace SetInfoValue
{
namespace
{
void Put16(uint16_t v, CZavArray<uint8_t>& out)
{
    out.Add(static_cast<uint8_t>(v & 0xFF));
    out.Add(static_cast<uint8_t>(v >> 8));
}

void PutText(const CZavString& text, CZavArray<uint8_t>& out)
{
    std::string bytes = Wire::Encode(text, Wire::kCodePage1251, kMaxFieldChars);
    Put16(static_cast<uint16_t>(bytes.size() + 1), out);
    for (char c : bytes)
        out.Add(static_cast<uint8_t>(c));
    out.Add(0);
}
} // namespace

void Text(const CZavString& text, CZavArray<uint8_t>& out)
{
    PutText(text, out);
}

void Email(const CZavString& text, CZavArray<uint8_t>& out)
{
    PutText(text, out);
    out.Add(0); // the address is not published
}

void Word(uint16_t code, CZavArray<uint8_t>& out)
{
    Put16(code, out);
}

void Date(uint16_t year, uint16_t month, uint16_t day, CZavArray<uint8_t>& out)
{
    Put16(year, out);
    Put16(month, out);
    Put16(day, out);
}

void Interest(uint16_t category, const CZavString& keywords, CZavArray<uint8_t>& out)
{
    Put16(category, out);
    PutText(keywords, out);
}
} // namespace SetInfoValue

CZavString FormatBirthday(unsigned int year, unsigned int month, unsigned int day)
{
    if (!IsDate(year, month, day))
        return CZavString();
    // The fields are set directly: a Unix time of a day before 1970 would wrap.
    static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    CZavTime time(0);
    time.m_nSec = time.m_nMin = time.m_nHour = 0;
    time.m_nMday = static_cast<int>(day);
    time.m_nMon = static_cast<int>(month) - 1;
    time.m_nYear = static_cast<int>(year) - 1900;
    time.m_nYday = kDaysBefore[month - 1] + static_cast<int>(day) - 1 + (leap && month > 2 ? 1 : 0);
    // Day of the week by Sakamoto's method (0 = Sunday).
    static const int kMonthOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    unsigned int y = month < 3 ? year - 1 : year;
    time.m_nWday = static_cast<int>((y + y / 4 - y / 100 + y / 400 + kMonthOffset[month - 1] + day) % 7);
    time.m_nIsDst = 0;
    return time.ToString(CZavString(L"%c"));
}

// ---- own details ----

CDetailsPage::CDetailsPage(CUvoAccount* account, int index)
    : CUvoPage(account, 66 + index, kOwnTemplates[index]), m_nIndex(index), m_shownBirthday{0, 0, 0}
{
    LoadReferenceLists(ReferenceListFolder());
    EnsureDatePicker();
}

CDetailsPage::~CDetailsPage()
{
    FreeReferenceLists();
}

int CDetailsPage::DoDataExchange(int save)
{
    CDetailsStore store(m_pAccount, 0);
    if (!store.Usable())
        return 1;
    if (!save)
    {
        for (const CField& f : kFields)
        {
            if (f.page != m_nIndex)
                continue;
            SetLabel(f.label, f.textId);
            if (f.kind == kWord || f.kind == kByteCode)
            {
                FillReferenceCombo(m_hWnd, f.control, ReferenceList(f.list));
                uint32_t code = 0;
                if (store.GetCode(f.kind, f.key, code))
                    SelectCode(m_hWnd, f.control, code);
                continue;
            }
            SendDlgItemMessageW(m_hWnd, f.control, EM_LIMITTEXT, kMaxFieldChars, 0);
            CZavString text;
            if (store.GetString(f.key, text))
                SetText(f.control, text);
        }
        if (m_nIndex == 5)
        {
            SetLabel(1088, 99);
            SetLabel(1079, 100);
            uint16_t year = 0;
            uint8_t month = 0, day = 0;
            HWND picker = GetDlgItem(1032);
            SYSTEMTIME time = {};
            bool known = store.GetWord(L"Uvo: birth year", year) && store.GetByte(L"Uvo: birth month", month) &&
                         store.GetByte(L"Uvo: birth day", day);
            time.wYear = year;
            time.wMonth = month;
            time.wDay = day;
            // A missing birthday shows as none too: the picker's own default (today) would
            // be sent as the birthday at the next store.
            // The time is passed with "none" too: some pickers refuse a null one.
            bool shown = known && IsDate(year, month, day) &&
                         SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
            if (!shown)
                SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&time));
            // What the picker shows is what an untouched store compares with: a stored date it
            // refused (shown as none) is not cleared on the server.
            m_shownBirthday[0] = shown ? year : 0;
            m_shownBirthday[1] = shown ? month : 0;
            m_shownBirthday[2] = shown ? day : 0;
            for (int i = 0; i < 3; ++i)
            {
                FillReferenceCombo(m_hWnd, kLanguageLists[i], ReferenceList(RefLanguages));
                uint8_t code = 0;
                if (store.GetByte(kLanguageKeys[i], code))
                    SelectCode(m_hWnd, kLanguageLists[i], code);
            }
        }
        else if (m_nIndex == 7)
            for (int i = 0; i < 4; ++i)
            {
                FillReferenceCombo(m_hWnd, kInterestLists[i], ReferenceList(RefInterests));
                SendDlgItemMessageW(m_hWnd, kInterestEdits[i], EM_LIMITTEXT, kMaxFieldChars, 0);
                uint16_t code = 0;
                if (store.GetWord(kInterestKeys[i], code))
                    SelectCode(m_hWnd, kInterestLists[i], code);
                CZavString keys;
                if (store.GetString(kKeywordKeys[i], keys))
                    SetText(kInterestEdits[i], keys);
            }
        else if (m_nIndex == 8)
        {
            SetLabel(1092, 101);
            SetLabel(1093, 102);
            SendDlgItemMessageW(m_hWnd, 1039, EM_LIMITTEXT, kMaxFieldChars, 0);
            SendDlgItemMessageW(m_hWnd, 1040, EM_LIMITTEXT, kMaxNoteChars, 0);
            CZavString text;
            if (store.GetString(L"Uvo: about", text))
                SetText(1039, text);
            if (store.GetString(L"Uvo: notes", text))
                SetText(1040, text);
        }
        return 1;
    }

    CTlvChain chain;
    CZavArray<uint8_t> value(16);
    for (const CField& f : kFields)
    {
        if (f.page != m_nIndex || f.kind == kReadOnly)
            continue;
        value.RemoveAll();
        if (f.kind == kText || f.kind == kEmail)
        {
            CZavString stored;
            store.GetString(f.key, stored);
            CZavString typed = FieldText(m_hWnd, f.control, stored, kMaxFieldChars);
            if (stored == typed)
                continue;
            store.SetString(f.key, typed);
            if (f.kind == kEmail)
                SetInfoValue::Email(typed, value);
            else
                SetInfoValue::Text(typed, value);
        }
        else
        {
            uint32_t stored = 0, chosen = 0;
            store.GetCode(f.kind, f.key, stored);
            if (!SelectedCode(m_hWnd, f.control, chosen))
                continue;
            chosen &= f.kind == kWord ? 0xFFFF : 0xFF;
            if (chosen == stored)
                continue;
            if (f.kind == kWord)
                store.SetWord(f.key, static_cast<uint16_t>(chosen));
            else
                store.SetByte(f.key, static_cast<uint8_t>(chosen));
            SetInfoValue::Word(static_cast<uint16_t>(chosen), value);
        }
        AddTlv(chain, f.tlv, value);
    }
    if (m_nIndex == 5)
    {
        uint16_t pickedYear, pickedMonth, pickedDay;
        PickerDate(GetDlgItem(1032), pickedYear, pickedMonth, pickedDay);
        if (pickedYear != m_shownBirthday[0] || pickedMonth != m_shownBirthday[1] || pickedDay != m_shownBirthday[2])
        {
            value.RemoveAll();
            SetInfoValue::Date(pickedYear, pickedMonth, pickedDay, value);
            AddTlv(chain, 0x023A, value);
            m_shownBirthday[0] = pickedYear;
            m_shownBirthday[1] = pickedMonth;
            m_shownBirthday[2] = pickedDay;
        }
        for (int i = 0; i < 3; ++i)
        {
            uint8_t stored = 0;
            uint32_t chosen = 0;
            store.GetByte(kLanguageKeys[i], stored);
            if (!SelectedCode(m_hWnd, kLanguageLists[i], chosen) || (chosen & 0xFF) == stored)
                continue;
            store.SetByte(kLanguageKeys[i], static_cast<uint8_t>(chosen));
            value.RemoveAll();
            SetInfoValue::Word(static_cast<uint16_t>(chosen & 0xFF), value);
            AddTlv(chain, 0x0186, value);
        }
    }
    else if (m_nIndex == 7)
    {
        uint16_t categories[4];
        CZavString keywords[4];
        bool changed = false;
        for (int i = 0; i < 4; ++i)
        {
            uint16_t stored = 0;
            CZavString storedKeys;
            store.GetWord(kInterestKeys[i], stored);
            store.GetString(kKeywordKeys[i], storedKeys);
            uint32_t chosen = stored;
            SelectedCode(m_hWnd, kInterestLists[i], chosen);
            categories[i] = static_cast<uint16_t>(chosen);
            keywords[i] = FieldText(m_hWnd, kInterestEdits[i], storedKeys, kMaxFieldChars);
            changed = changed || categories[i] != stored || !(keywords[i] == storedKeys);
        }
        if (changed)
            for (int i = 0; i < 4; ++i)
            {
                store.SetWord(kInterestKeys[i], categories[i]);
                store.SetString(kKeywordKeys[i], keywords[i]);
                value.RemoveAll();
                SetInfoValue::Interest(categories[i], keywords[i], value);
                AddTlv(chain, 0x01EA, value);
            }
    }
    else if (m_nIndex == 8)
    {
        CZavString note;
        store.GetString(L"Uvo: notes", note);
        store.SetString(L"Uvo: notes", FieldText(m_hWnd, 1040, note, kMaxNoteChars));
        CZavString stored;
        store.GetString(L"Uvo: about", stored);
        CZavString typed = FieldText(m_hWnd, 1039, stored, kMaxFieldChars);
        if (!(stored == typed))
        {
            store.SetString(L"Uvo: about", typed);
            value.RemoveAll();
            SetInfoValue::Text(typed, value);
            AddTlv(chain, 0x0258, value);
        }
    }
    if (chain.GetCount() > 0 && m_pAccount->m_nStatus >= 2)
    {
        CMetaSetInfoPacket packet(0, RandomId(), m_pAccount->GetAccountName().Uint(),
                                  static_cast<uint16_t>(CZavRand::Rand()), chain);
        m_pAccount->SendPacket(packet);
    }
    return 1;
}

// ---- a contact's details ----

CContactDetailsPage::CContactDetailsPage(CUvoAccount* account, unsigned int contact, int index)
    : CUvoPage(account, 66 + index, kContactTemplates[index]), m_nContact(contact), m_nIndex(index)
{
    LoadReferenceLists(ReferenceListFolder());
}

CContactDetailsPage::~CContactDetailsPage()
{
    FreeReferenceLists();
}

int CContactDetailsPage::DoDataExchange(int save)
{
    CDetailsStore store(m_pAccount, m_nContact);
    if (!m_nContact || !store.Usable())
        return 1;
    if (save)
    {
        if (m_nIndex == 8)
        {
            CZavString note;
            store.GetString(L"Uvo: notes", note);
            store.SetString(L"Uvo: notes", FieldText(m_hWnd, 1040, note, kMaxNoteChars));
        }
        return 1;
    }
    for (const CField& f : kFields)
    {
        if (f.page != m_nIndex)
            continue;
        SetLabel(f.label, f.textId);
        if (f.kind == kWord || f.kind == kByteCode)
        {
            uint32_t code = 0;
            if (store.GetCode(f.kind, f.key, code))
                SetText(f.control, ReferenceList(f.list).GetName(code));
            continue;
        }
        CZavString text;
        if (store.GetString(f.key, text))
            SetText(f.control, text);
    }
    if (m_nIndex == 5)
    {
        SetLabel(1085, 96);
        SetLabel(1088, 99);
        SetLabel(1079, 100);
        uint16_t age = 0;
        if (store.GetWord(L"Uvo: age", age))
            SetText(1029, CZavString(static_cast<int>(age)));
        uint16_t year = 0;
        uint8_t month = 0, day = 0;
        if (store.GetWord(L"Uvo: birth year", year) && store.GetByte(L"Uvo: birth month", month) &&
            store.GetByte(L"Uvo: birth day", day))
            SetText(1032, FormatBirthday(year, month, day));
        uint8_t codes[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            store.GetByte(kLanguageKeys[i], codes[i]);
        if (codes[0] || codes[1] || codes[2])
        {
            CZavString joined;
            for (int i = 0; i < 3; ++i)
            {
                CZavString name = ReferenceList(RefLanguages).GetName(codes[i]);
                if (!name.GetLength())
                    continue;
                if (joined.GetLength())
                    joined = joined + CZavString(L";");
                joined = joined + name;
            }
            SetText(1022, joined);
        }
    }
    else if (m_nIndex == 7)
        for (int i = 0; i < 4; ++i)
        {
            uint16_t code = 0;
            if (store.GetWord(kInterestKeys[i], code))
                SetText(kInterestLists[i], ReferenceList(RefInterests).GetName(code));
            CZavString keys;
            if (store.GetString(kKeywordKeys[i], keys))
                SetText(kInterestEdits[i], keys);
        }
    else if (m_nIndex == 8)
    {
        SetLabel(1092, 101);
        SetLabel(1093, 102);
        SendDlgItemMessageW(m_hWnd, 1040, EM_LIMITTEXT, kMaxNoteChars, 0);
        CZavString text;
        if (store.GetString(L"Uvo: about", text))
            SetText(1039, text);
        if (store.GetString(L"Uvo: notes", text))
            SetText(1040, text);
    }
    return 1;
}

void AddDetailsPages(CUvoAccount* account, CZavArray<ZavTabDlg::IPan*>& pages)
{
    for (int i = 0; i < 9; ++i)
        if (CUvoPage* page = new (std::nothrow) CDetailsPage(account, i))
            pages.Add(page);
}

void AddContactDetailsPages(CUvoAccount* account, unsigned int contact, CZavArray<ZavTabDlg::IPan*>& pages)
{
    for (int i = 0; i < 9; ++i)
        if (CUvoPage* page = new (std::nothrow) CContactDetailsPage(account, contact, i))
            pages.Add(page);
}
