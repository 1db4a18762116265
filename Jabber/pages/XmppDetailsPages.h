// The seven details pages of the own account and of a contact: General, Home, Work, Company,
// Phones, Personal and About. Own pages edit the own details and publish them; contact pages
// show the contact's vCard and keep the user's note.
#pragma once
#include "ZavWMUI_Dlg.h"

class CXmppAccount;

class CXmppDetailsPage : public UI::CZavWMUI_SettingsPan
{
public:
    enum { General, Home, Work, Company, Phones, Personal, About, PageCount };
    CZavString GetTitle() override;
    CZavArray<int> GetIcons() override;
    ZavTabDlg::TDialogInfo GetDialog() override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;
    int DoDataExchange(int save) override;

protected:
    CXmppDetailsPage(CXmppAccount* account, unsigned int contact, int page);
    bool Own() const { return m_nContact == 0; }
    bool Read(const wchar_t* key, CZavString& out);
    bool ReadWord(const wchar_t* key, unsigned short& out);
    bool ReadByte(const wchar_t* key, unsigned char& out);
    void Write(const wchar_t* key, const CZavString& value);
    void LoadPersonal();
    void SavePersonal();

    CXmppAccount* m_pAccount;
    unsigned int m_nContact; // 0 for the own pages
    int m_nPage;
};

class CXmppAccountDetailsPage : public CXmppDetailsPage
{
public:
    CXmppAccountDetailsPage(CXmppAccount* account, int page) : CXmppDetailsPage(account, 0, page) {}
};

class CXmppContactDetailsPage : public CXmppDetailsPage
{
public:
    CXmppContactDetailsPage(CXmppAccount* account, unsigned int contact, int page)
        : CXmppDetailsPage(account, contact, page)
    {
    }
};
