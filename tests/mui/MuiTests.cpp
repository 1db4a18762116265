// The language controller against real pack DLLs beside the test: switching, fallback per
// id, missing and broken packs, names that try to leave the pack folder, window texts.
#include <gtest/gtest.h>
#include <windows.h>
#include "ZavWMMUI_Controller.h"
#include "ZavFile.h"
#include <string>
#include <vector>

using MUI::CZavWMMUI_Controller;

namespace
{

const wchar_t* const kEnglish[] = {L"Hello", L"World", L"Yes", L"No", L"Cancel"};

bool BuiltInEnglish(int id, CZavString& text)
{
    if (id < 0 || id >= 5)
        return false;
    text = CZavString(kEnglish[id]);
    return true;
}

CZavString S(const wchar_t* text)
{
    return CZavString(text);
}

std::wstring Wide(CZavString s)
{
    return std::wstring(s.c_str(), s.GetLength());
}

CZavString Text(const CZavWMMUI_Controller& c, int id)
{
    CZavString text;
    c.GetString(id, text);
    return text;
}

bool PackMapped()
{
    return GetModuleHandleW(L"Tst_Russian.dll") != nullptr;
}

const CZavString kPrivet(L"\x041F\x0440\x0438\x0432\x0435\x0442");

class Controller : public ::testing::Test
{
protected:
    Controller() : m_ctrl(GetAppDir(), S(L"Tst_"), S(L"English"), BuiltInEnglish) {}
    CZavWMMUI_Controller m_ctrl;
};

} // namespace

TEST_F(Controller, SwitchesToAPackAndBackToTheBuiltInTexts)
{
    EXPECT_TRUE(m_ctrl.GetCurLang() == S(L"English"));
    EXPECT_TRUE(m_ctrl.GetDefLang() == S(L"English"));
    EXPECT_TRUE(Text(m_ctrl, 0) == S(L"Hello"));
    EXPECT_FALSE(PackMapped());

    m_ctrl.ChangeLang(S(L"Russian"));
    EXPECT_TRUE(m_ctrl.IsPackLoaded());
    EXPECT_TRUE(m_ctrl.GetCurLang() == S(L"Russian"));
    EXPECT_TRUE(Text(m_ctrl, 0) == kPrivet);
    EXPECT_TRUE(Text(m_ctrl, 2) == CZavString(L"\x0414\x0430"));
    // Beyond the pack's table the English text stands in, per id.
    EXPECT_TRUE(Text(m_ctrl, 3) == S(L"No"));
    EXPECT_TRUE(Text(m_ctrl, 4) == S(L"Cancel"));
    // Neither knows the id: the text stays as it was.
    CZavString kept(L"kept");
    m_ctrl.GetString(5, kept);
    EXPECT_TRUE(kept == S(L"kept"));
    m_ctrl.GetString(-1, kept);
    EXPECT_TRUE(kept == S(L"kept"));

    HMODULE before = GetModuleHandleW(L"Tst_Russian.dll");
    m_ctrl.ChangeLang(S(L"Russian")); // the same language: nothing happens
    EXPECT_EQ(before, GetModuleHandleW(L"Tst_Russian.dll"));
    EXPECT_TRUE(m_ctrl.IsPackLoaded());

    m_ctrl.ChangeLang(S(L"English"));
    EXPECT_FALSE(m_ctrl.IsPackLoaded());
    EXPECT_FALSE(PackMapped()); // unloaded
    EXPECT_TRUE(m_ctrl.GetCurLang() == S(L"English"));
    EXPECT_TRUE(Text(m_ctrl, 0) == S(L"Hello"));
}

TEST_F(Controller, MissingOrBrokenPackKeepsThePreviousLanguage)
{
    m_ctrl.ChangeLang(S(L"German")); // no such file
    EXPECT_TRUE(m_ctrl.GetCurLang() == S(L"English"));
    EXPECT_FALSE(m_ctrl.IsPackLoaded());

    m_ctrl.ChangeLang(S(L"Russian"));
    m_ctrl.ChangeLang(S(L"German"));
    EXPECT_TRUE(m_ctrl.GetCurLang() == S(L"Russian"));
    EXPECT_TRUE(Text(m_ctrl, 1) == CZavString(L"\x041C\x0438\x0440"));

    m_ctrl.ChangeLang(S(L"Broken")); // loads but has no MUI_GetString
    EXPECT_TRUE(m_ctrl.GetCurLang() == S(L"Russian"));
    EXPECT_TRUE(Text(m_ctrl, 0) == kPrivet);
    EXPECT_EQ(nullptr, GetModuleHandleW(L"Tst_Broken.dll")); // and was unloaded again
}

TEST_F(Controller, NamesThatAreNotPlainPackNamesAreRefused)
{
    // Real pack files that a path in the name would reach.
    CZavString sub = GetAppDir() + S(L"Tst_p\\");
    CreateDirectoryW(CZavString(sub).c_str(), nullptr);
    CopyFileW(CZavString(GetAppDir() + S(L"Tst_Russian.dll")).c_str(), CZavString(sub + S(L"Russian.dll")).c_str(),
              FALSE);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(CZavString(sub + S(L"Russian.dll")).c_str()));

    CZavWMMUI_Controller inSub(sub, S(L""), S(L"English"), BuiltInEnglish);
    CZavWMMUI_Controller bare(S(L""), S(L""), S(L"English"), BuiltInEnglish);
    struct Case
    {
        CZavWMMUI_Controller* ctrl;
        CZavString name;
    } cases[] = {
        {&m_ctrl, S(L"p\\Russian")},
        {&m_ctrl, S(L"p/Russian")},
        {&inSub, S(L"..\\Tst_Russian")},
        {&inSub, S(L"../Tst_Russian")},
        {&bare, GetAppDir() + S(L"Tst_Russian")},
        {&m_ctrl, S(L"")},
    };
    for (const Case& c : cases)
    {
        c.ctrl->ChangeLang(c.name);
        EXPECT_TRUE(c.ctrl->GetCurLang() == S(L"English")) << CZavString(c.name).c_str();
        EXPECT_FALSE(c.ctrl->IsPackLoaded());
    }
    // The same file under a plain name in its own folder is fine.
    inSub.ChangeLang(S(L"Russian"));
    EXPECT_TRUE(inSub.IsPackLoaded());
    inSub.ChangeLang(S(L"English"));

    DeleteFileW(CZavString(sub + S(L"Russian.dll")).c_str());
    RemoveDirectoryW(CZavString(sub).c_str());
}

TEST_F(Controller, CopiesHoldTheirOwnReferenceToThePack)
{
    m_ctrl.ChangeLang(S(L"Russian"));
    {
        CZavWMMUI_Controller copy(m_ctrl);
        EXPECT_TRUE(copy.IsPackLoaded());
        EXPECT_TRUE(Text(copy, 0) == kPrivet);
        CZavWMMUI_Controller assigned(S(L"x\\"), S(L"y"), S(L"Other"), BuiltInEnglish);
        assigned = copy;
        EXPECT_TRUE(assigned.GetCurLang() == S(L"Russian"));
    }
    EXPECT_TRUE(PackMapped()); // the copies unloaded only their own references
    EXPECT_TRUE(Text(m_ctrl, 0) == kPrivet);
    m_ctrl.ChangeLang(S(L"English"));
    EXPECT_FALSE(PackMapped());
}

TEST_F(Controller, SetWinTextSetsWindowAndDialogItemTexts)
{
    HWND parent = CreateWindowExW(0, L"STATIC", L"old", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, parent);
    HWND item = CreateWindowExW(0, L"STATIC", L"old", WS_CHILD, 0, 0, 20, 20, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)), nullptr, nullptr);
    ASSERT_NE(nullptr, item);
    m_ctrl.ChangeLang(S(L"Russian"));
    wchar_t buffer[64];

    CZavWMMUI_Controller::SetWinText(&m_ctrl, parent, 0);
    GetWindowTextW(parent, buffer, 64);
    EXPECT_STREQ(L"\x041F\x0440\x0438\x0432\x0435\x0442", buffer);
    CZavWMMUI_Controller::SetWinText(&m_ctrl, parent, 77, 3);
    GetWindowTextW(item, buffer, 64);
    EXPECT_STREQ(L"No", buffer);
    CZavWMMUI_Controller::SetWinText(&m_ctrl, parent, 1000); // unknown id: empty text
    GetWindowTextW(parent, buffer, 64);
    EXPECT_STREQ(L"", buffer);
    DestroyWindow(parent);
}

namespace
{
// What the controller answered while the old pack was being unloaded.
CZavWMMUI_Controller* s_pProbed = nullptr;
std::vector<std::wstring> s_textsDuringUnload;

void RecordDuringUnload()
{
    if (!s_pProbed)
        return;
    CZavString text;
    s_pProbed->GetString(0, text);
    s_textsDuringUnload.push_back(std::wstring(text.c_str(), text.GetLength()));
}
} // namespace

// The new text getter is in place before the old pack goes: a look-up made while the old
// pack unloads already gets the new language.
TEST_F(Controller, NewTextsAreInPlaceBeforeTheOldPackGoes)
{
    struct { const wchar_t* to; const wchar_t* expected; } cases[] = {
        {L"Second", L"Second pack"},
        {L"English", L"Hello"},
    };
    for (auto& c : cases)
    {
        m_ctrl.ChangeLang(S(L"Russian"));
        HMODULE pack = GetModuleHandleW(L"Tst_Russian.dll");
        ASSERT_NE(nullptr, pack);
        typedef void (*SetProbe)(void (*)());
        SetProbe setProbe = reinterpret_cast<SetProbe>(reinterpret_cast<void*>(GetProcAddress(pack, "MUI_SetUnloadProbe")));
        ASSERT_NE(nullptr, setProbe);
        setProbe(RecordDuringUnload);
        s_pProbed = &m_ctrl;
        s_textsDuringUnload.clear();
        m_ctrl.ChangeLang(S(c.to));
        s_pProbed = nullptr;
        EXPECT_FALSE(PackMapped()) << c.to;
        ASSERT_EQ(1u, s_textsDuringUnload.size()) << c.to;
        EXPECT_EQ(c.expected, s_textsDuringUnload[0]) << c.to;
        EXPECT_EQ(c.expected, Wide(Text(m_ctrl, 0))) << c.to;
    }
    m_ctrl.ChangeLang(S(L"English"));
}
