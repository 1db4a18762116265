// The find-user pages: by number, by e-mail and the two pages of a search by details. They
// only write the account's search request; the account's "Search" sends it.
#include <new>
#include "UvoPages.h"
#include "UvoAccount.h"
#include "UvoDialogsRes.h"
#include "ReferenceLists.h"
#include "UvoSearchRequest.h"

namespace
{

const int kTemplates[4] = {IDD_UVO_FIND_NUMBER, IDD_UVO_FIND_EMAIL, IDD_UVO_FIND_GLOBAL1, IDD_UVO_FIND_GLOBAL2};
const int kMaxText = 255;

const struct
{
    const wchar_t* text;
    uint8_t lowest, highest;
} kAgeRanges[] = {{L"", 0, 0},         {L"13-17", 13, 17}, {L"18-22", 18, 22}, {L"23-29", 23, 29},
                  {L"30-39", 30, 39},  {L"40-49", 40, 49}, {L"50-59", 50, 59}, {L"60 ...", 60, 231}};

const struct
{
    int page, label, textId;
} kLabels[] = {{0, 1106, 107}, {1, 1108, 108}, {2, 1110, 109}, {2, 1111, 110}, {2, 1113, 77},
               {2, 1115, 78},  {2, 1117, 95},  {2, 1119, 96},  {2, 1121, 97},  {3, 1119, 80},
               {3, 1123, 81},  {3, 1121, 111}, {3, 1125, 87},  {3, 1127, 73},  {3, 1129, 112},
               {3, 1132, 113}};

const struct
{
    int page, control;
    ReferenceListKind list;
} kLists[] = {{2, 1118, RefGender},     {2, 1122, RefMaritalStatus}, {3, 1120, RefCountries},
              {3, 1122, RefLanguages},  {3, 1126, RefOccupations},   {3, 1128, RefInterests}};

// The selected entry's code; all ones (not given) when nothing is selected.
uint32_t SelectedCode(HWND dialog, int control, uint32_t allOnes)
{
    HWND box = GetDlgItem(dialog, control);
    LRESULT at = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR)
        return allOnes;
    return static_cast<uint32_t>(SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)) & allOnes;
}

// The number typed, as an unsigned 32-bit value; 0 (no search) when it is not all digits or
// does not fit, rather than the C library's clamped value.
uint32_t NumberOf(const CZavString& text)
{
    int begin = 0, end = text.GetLength();
    while (begin < end && text.Data()[begin] == ' ')
        ++begin;
    while (end > begin && text.Data()[end - 1] == ' ')
        --end;
    uint64_t value = 0;
    for (int i = begin; i < end; ++i)
    {
        unsigned short c = text.Data()[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        if (value > 0xFFFFFFFFu)
            return 0;
    }
    return static_cast<uint32_t>(value);
}

} // namespace

CFindUserPage::CFindUserPage(CUvoAccount* account, CUvoSearchRequest* request, int index)
    : CUvoPage(account, 103 + index, kTemplates[index]), m_pRequest(request), m_nIndex(index)
{
    LoadReferenceLists(ReferenceListFolder());
}

CFindUserPage::~CFindUserPage()
{
    FreeReferenceLists();
}

int CFindUserPage::DoDataExchange(int save)
{
    if (!save)
    {
        for (const auto& l : kLabels)
            if (l.page == m_nIndex)
                SetLabel(l.label, l.textId);
        for (const auto& l : kLists)
            if (l.page == m_nIndex)
                FillReferenceCombo(m_hWnd, l.control, ReferenceList(l.list));
        if (m_nIndex == 2)
        {
            HWND ages = GetDlgItem(1120);
            SendMessageW(ages, CB_RESETCONTENT, 0, 0);
            for (const auto& range : kAgeRanges)
                SendMessageW(ages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(range.text));
        }
        return 1;
    }
    if (!m_pRequest)
        return 1;
    CUvoSearchRequest& r = *m_pRequest;
    switch (m_nIndex)
    {
    case 0: r.m_number = NumberOf(Text(1107, kMaxText)); break;
    case 1: r.m_email = Text(1109, kMaxText); break;
    case 2:
    {
        r.m_nickName = Text(1112, kMaxText);
        r.m_firstName = Text(1114, kMaxText);
        r.m_lastName = Text(1116, kMaxText);
        r.m_gender = static_cast<uint8_t>(SelectedCode(m_hWnd, 1118, 0xFF));
        r.m_maritalStatus = static_cast<uint8_t>(SelectedCode(m_hWnd, 1122, 0xFF));
        LRESULT age = SendDlgItemMessageW(m_hWnd, 1120, CB_GETCURSEL, 0, 0);
        bool known = age != CB_ERR && age >= 0 && age < static_cast<LRESULT>(sizeof kAgeRanges / sizeof kAgeRanges[0]);
        r.m_lowestAge = known ? kAgeRanges[age].lowest : 0;
        r.m_highestAge = known ? kAgeRanges[age].highest : 0;
        break;
    }
    case 3:
        r.m_country = static_cast<uint16_t>(SelectedCode(m_hWnd, 1120, 0xFFFF));
        r.m_language = static_cast<uint8_t>(SelectedCode(m_hWnd, 1122, 0xFF));
        r.m_occupation = static_cast<uint16_t>(SelectedCode(m_hWnd, 1126, 0xFFFF));
        r.m_interestCode = static_cast<uint16_t>(SelectedCode(m_hWnd, 1128, 0xFFFF));
        r.m_city = Text(1124, kMaxText);
        r.m_keywords = Text(1130, kMaxText);
        r.m_onlineOnly = IsChecked(1131) ? 1 : 0;
        break;
    default: break;
    }
    return 1;
}

void AddFindUserPages(CUvoAccount* account, CZavArray<ZavTabDlg::IPan*>& pages)
{
    for (int i = 0; i < 4; ++i)
        if (CUvoPage* page = new (std::nothrow) CFindUserPage(account, account ? &account->m_searchRequest : nullptr, i))
            pages.Add(page);
}
