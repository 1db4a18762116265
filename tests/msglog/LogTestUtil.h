// A log view on a real window under Xvfb, with its own settings record, a stub smiley
// pack, a recorder for opened links and for the menu, and text measured the way the
// view measures it.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "GifTestUtil.h"
#include "HIDPI.h"
#include "LogItems.h"
#include "MessageEntry.h"
#include "MessageLog.h"
#include "MessageLogView.h"
#include "MessageWindowSettings.h"
#include "PopupMenu.h"
#include "SmileyPack.h"
#include "TempFolder.h"
#include "ZavFile.h"

namespace LogTest
{

inline std::wstring W(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength());
}

inline CZavString Z(const std::wstring& s)
{
    return CZavString(s.c_str(), static_cast<int>(s.size()));
}

inline void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

inline bool PumpUntil(const std::function<bool()>& done, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!done())
    {
        if (GetTickCount() - start > ms)
            return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Pump();
    }
    return true;
}

inline void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

// A one-frame GIF of one colour, width x height.
inline std::vector<uint8_t> BlockGif(int width, int height, int colour)
{
    std::vector<uint8_t> table = {230, 40, 40, 40, 160, 40, 40, 40, 230, 250, 250, 250};
    GifTools::FrameSpec s;
    s.width = width;
    s.height = height;
    s.minimum = 2;
    s.data = GifTools::Lzw(std::vector<uint8_t>(width * height, static_cast<uint8_t>(colour)), 2);
    return GifTools::MakeGif(width, height, 2, table, {s});
}

// A pack folder under the program folder with one GIF per line of codes; the pack is the
// current one while the object lives.
class CStubPack
{
public:
    struct Smiley
    {
        std::string codes;   // the line of "_define.ini"
        int width, height;
    };
    explicit CStubPack(const std::vector<Smiley>& smilies)
        : m_folder(W(GetAppDir()) + L"StubPack")
    {
        std::string define;
        for (size_t i = 0; i < smilies.size(); ++i)
        {
            wchar_t name[32];
            swprintf(name, 32, L"%02u.gif", static_cast<unsigned>(i + 1));
            std::vector<uint8_t> gif = BlockGif(smilies[i].width, smilies[i].height, static_cast<int>(i % 3));
            HANDLE f = CreateFileW((m_folder / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD put = 0;
            WriteFile(f, gif.data(), static_cast<DWORD>(gif.size()), &put, nullptr);
            CloseHandle(f);
            define += smilies[i].codes + "\r\n";
        }
        HANDLE f = CreateFileW((m_folder / L"_define.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                               nullptr);
        DWORD put = 0;
        WriteFile(f, define.data(), static_cast<DWORD>(define.size()), &put, nullptr);
        CloseHandle(f);
        m_pack.reset(new CSmileyPack(Z(m_folder.Path() + L"\\"), nullptr, true));
        DWORD start = GetTickCount();
        while (!m_pack->IsLoaderDone() && GetTickCount() - start < 10000)
            Sleep(5);
        SetCurrentSmileyPack(m_pack.get());
    }
    ~CStubPack() { SetCurrentSmileyPack(nullptr); }
    bool Loaded() const { return m_pack->IsLoaded(); }

private:
    ZavTest::CTempFolder m_folder;
    std::unique_ptr<CSmileyPack> m_pack;
};

// The codes the log tests use: a two-character code before a three-character code that
// begins with it, and a tall smiley.
inline std::vector<CStubPack::Smiley> StandardSmilies()
{
    return {{":)", 12, 12}, {":-", 12, 12}, {":-)", 12, 12}, {"[t]", 10, 40}};
}

// What the host window received.
struct HostRecord
{
    std::vector<WPARAM> nextControl;   // WM_NEXTDLGCTL wParams
    std::vector<WPARAM> chars;
};
HostRecord& Host();
HWND CreateHost(int width, int height);

// Opened links, recorded instead of started.
struct OpenedLink
{
    std::wstring file;
    ULONG mask;
    HANDLE process;
};
std::vector<OpenedLink>& Opened();
BOOL WINAPI RecordShellExecute(SHELLEXECUTEINFOW* info);

// Menus shown, recorded; the next choice to return.
struct ShownMenu
{
    std::vector<std::wstring> texts;
    std::vector<int> commands;
    std::vector<int> images;
    int placement;
};
std::vector<ShownMenu>& Menus();
int& NextMenuChoice();
PopupMenuChoice RecordMenu(const CPopupMenu& menu, const RECT& bounds, POINT anchor, int placement, HWND owner);

std::wstring ClipboardText();

class CQuoteRecorder : public MMessageLogViewObserver
{
public:
    void OnQuote(CMessageLogView*, const wchar_t* text) override { quotes.push_back(text); }
    std::vector<std::wstring> quotes;
};

// Widths of the first k characters, k = 0..n, measured in the view's DC with the font.
std::vector<int> Widths(HWND window, HFONT font, const std::wstring& text);

class LogFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the view (after the settings are as the test wants them).
    void MakeView(int noSmilies = 0, int width = 240, int height = 320);
    void Add(unsigned kind, const std::wstring& name, const std::wstring& time, const std::wstring& text,
             int number = -1, int icon = 22);
    std::wstring CopyAll();
    std::wstring Selected();
    CMessageEntry* Message(int index) { return static_cast<CMessageEntry*>(m_pView->GetLog()->GetEntry(index)); }
    // Posted stylus messages, in client coordinates, then pumped.
    void Tap(POINT p);
    void Drag(const std::vector<POINT>& path);
    void Key(int key);
    void SetKeyHeld(int key, bool held);
    POINT Caret();
    int ChildWindows();
    void SetClientWidth(int width);

    HWND m_hHost = nullptr;
    std::unique_ptr<CMessageWindowSettings> m_settings;
    CMessageLogView* m_pView = nullptr;
    CQuoteRecorder m_quotes;
    LogShellExecute m_oldShell = nullptr;
    LogMenuShow m_oldMenu = nullptr;
};

} // namespace LogTest
