// Shows each of the Uvo account's pages in the program's paged frame for a screenshot (see
// tests/dialogs/screenshots.sh): the three options pages, the nine own and nine contact
// details pages and the four find-user pages, from the real plug-in with stored values.
// Argument: the folder for the hand-shake files.
#include <windows.h>
#include <string>
#include "UvoTestSupport.h"
#include "SceneShot.h"
#include "TabbedDlg.h"
#include "CoreServices.h"

namespace
{

// Picks which page getter of the protocols manager CPagesDlg::GetPages calls. The contact id
// matters to kContact alone; the other sets need just the account.
enum PageSet
{
    kOptions,
    kDetails,
    kContact,
    kFind
};

// A frame for one page set. The set, the ids and the opening page are fixed at construction, and
// the pages are asked for in GetPages.
class CPagesDlg : public CTabbedPagesDlg
{
public:
    // `first` is a zero-based page index, while scene names count from one: "uvo-details-3" is
    // opened with first = 2.
    CPagesDlg(PageSet set, unsigned int account, unsigned int contact, int first)
        : CTabbedPagesDlg(230, 229), m_set(set), m_account(account), m_contact(contact), m_first(first)
    {
    }
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override
    {
        first = m_first;
        // The getters are called through the global manager without a null check, so WinMain must
        // set g_pProtocolsManager before a frame opens.
        switch (m_set)
        {
        case kOptions: g_pProtocolsManager->GetOptionsDlgInfo(m_account, &pages); break;
        case kDetails: g_pProtocolsManager->GetAccountDetailsDlgInfo(m_account, &pages); break;
        case kContact: g_pProtocolsManager->GetContactDetailsDlgInfo(m_account, m_contact, &pages); break;
        case kFind: g_pProtocolsManager->GetFindUserDlgInfo(m_account, &pages); break;
        }
    }

private:
    PageSet m_set;
    unsigned int m_account, m_contact;
    int m_first;
};

// Stores the value under the same key for the account and, when contact is not 0, for the contact
// too, so the own and the contact pages show the same person.
void SetString(CUvoProgram& p, unsigned int account, unsigned int contact, const wchar_t* key, const wchar_t* value)
{
    CZavString v(value);
    p.m_pm->SetAccountString(account, CZavString(key), &v);
    if (contact)
        p.m_cl->SetItemString(contact, CZavString(key), v);
}

// For properties kept in 16 bits, such as years and country codes; 1955 would not fit the byte
// that SetByte stores.
void SetWord(CUvoProgram& p, unsigned int account, unsigned int contact, const wchar_t* key, unsigned short value)
{
    p.m_pm->SetAccountWord(account, CZavString(key), &value);
    if (contact)
        p.m_cl->SetItemWord(contact, CZavString(key), &value);
}

void SetByte(CUvoProgram& p, unsigned int account, unsigned int contact, const wchar_t* key, unsigned char value)
{
    p.m_pm->SetAccountByte(account, CZavString(key), &value);
    if (contact)
        p.m_cl->SetItemByte(contact, CZavString(key), &value);
}

// One person's details, as the server would have given them.
void StoreDetails(CUvoProgram& p, unsigned int account, unsigned int contact)
{
    // Pairs of property key and value. A key is used exactly as spelled here, so a changed letter
    // would fill a different property.
    const wchar_t* const texts[][2] = {
        {L"Uvo: nick name", L"Alice"},          {L"Uvo: first name", L"Alice"},
        {L"Uvo: last name", L"Lidell"},         {L"Uvo: e-mail", L"alice@example.org"},
        {L"Uvo: home city", L"Oxford"},         {L"Uvo: home state", L"Oxfordshire"},
        {L"Uvo: home zip", L"OX1 1DP"},         {L"Uvo: home address", L"12 Broad Street"},
        {L"Uvo: work city", L"London"},         {L"Uvo: work zip", L"EC1A 1BB"},
        {L"Uvo: work address", L"1 Fleet St"},  {L"Uvo: work company", L"Looking Glass Ltd"},
        {L"Uvo: work department", L"Research"}, {L"Uvo: work position", L"Analyst"},
        {L"Uvo: work webpage", L"www.example.org"}, {L"Uvo: home phone", L"+44 1865 000000"},
        {L"Uvo: cell phone", L"+44 7700 900000"}, {L"Uvo: homepage", L"alice.example.org"},
        {L"Uvo: city", L"Daresbury"},           {L"Uvo: state", L"Cheshire"},
        {L"Uvo: interest keys1", L"chess"},     {L"Uvo: interest keys2", L"croquet"},
        {L"Uvo: about", L"Curious about everything."}, {L"Uvo: notes", L"Met at the tea party."}};
    for (const auto& t : texts)
        SetString(p, account, contact, t[0], t[1]);
    SetWord(p, account, contact, L"Uvo: home country code", 44);
    SetWord(p, account, contact, L"Uvo: work country code", 44);
    SetWord(p, account, contact, L"Uvo: country code", 44);
    // "ocupation" is part of the key; correcting the spelling would store the value elsewhere.
    SetWord(p, account, contact, L"Uvo: work ocupation code", 21);
    SetWord(p, account, contact, L"Uvo: interest1", 128);
    SetWord(p, account, contact, L"Uvo: interest2", 120);
    // The age is stored on its own and not worked out from the birth year below, so the two have
    // to be changed together.
    SetWord(p, account, contact, L"Uvo: age", 71);
    SetWord(p, account, contact, L"Uvo: birth year", 1955);
    SetByte(p, account, contact, L"Uvo: birth month", 5);
    SetByte(p, account, contact, L"Uvo: birth day", 4);
    SetByte(p, account, contact, L"Uvo: gender", 1);
    SetByte(p, account, contact, L"Uvo: marital status code", 10);
    SetByte(p, account, contact, L"Uvo: spoken language1", 12);
    SetByte(p, account, contact, L"Uvo: spoken language2", 17);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Nothing has been started yet at this point, so a failure can leave at once with exit code 2.
    if (!SceneShot::Start())
        return 2;
    CUvoProgram program;
    // No status is set in this program, so the account is not signed on here and the pages show
    // what StoreDetails wrote.
    program.Start(1, {UvoAccountSpec{"123456789", {}}});
    g_pProtocolsManager = program.m_pm;
    g_pContactListData = program.m_cl;
    unsigned int account = program.AccountId(0);
    unsigned int contact = program.m_cl->AddContact(account, 0);
    program.m_cl->SetItemString(contact, CZavString(L"Account name"), CZavString(L"987654321"));
    StoreDetails(program, account, contact);
    // The page counts are kept by hand. A page added to a set gets no screenshot until its count
    // is raised here.
    const struct
    {
        PageSet set;
        int pages;
        const wchar_t* prefix;
    } sets[] = {{kOptions, 3, L"uvo-options"}, {kDetails, 9, L"uvo-details"}, {kContact, 9, L"uvo-contact"},
                {kFind, 4, L"uvo-find"}};
    // 3 + 9 + 9 + 4 pages make 25 scenes, each with a frame of its own opened at page i.
    for (const auto& s : sets)
        for (int i = 0; i < s.pages; ++i)
        {
            std::wstring scene = std::wstring(s.prefix) + L"-" + std::to_wstring(i + 1);
            SceneShot::Run(scene.c_str(), [&]() {
                CPagesDlg dlg(s.set, account, contact, i);
                dlg.DoModal(nullptr);
            });
        }
    // The globals point into `program`, which is destroyed on return, so they are cleared first.
    g_pProtocolsManager = nullptr;
    g_pContactListData = nullptr;
    return 0;
}
