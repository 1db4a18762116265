// Shows the message window for screenshots: three chats with Cyrillic names (one blinking),
// a conversation with smilies, the toolbar with its smilies bar, then the window menu open.
// Argument: the folder of the screenshot scripts' hand-shake files.
#include <windows.h>
#include "../gui/ProgramTexts.h"
#include "GlobalSettings.h"
#include "MessageWindow.h"
#include "SceneShot.h"
#include "SkinBackground.h"
#include "SkinIcons.h"
#include "SmileyPack.h"

namespace
{
// Satisfies the window's need for an observer while doing nothing. Returning 1 reports every send
// as accepted, the same answer CHost gives after a real one.
class CQuietObserver : public MMessageWindowObserver
{
public:
    int OnSendMessage(CMessageWindow*, unsigned int, const CZavString&) override { return 1; }
    void OnInitMessageMenu(CMessageWindow*, unsigned int, CPopupMenu&) override {}
    void OnMessagesSeen(CMessageWindow*, unsigned int) override {}
    void OnShowContactDetails(CMessageWindow*, unsigned int) override {}
    void OnTyping(CMessageWindow*, unsigned int, int) override {}
};

void PumpWhileVisible(HWND window)
{
    MSG msg;
    // A destroyed window also counts as not visible, so the loop ends whether the window is hidden
    // or gone.
    while (IsWindowVisible(window))
    {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The time limit brings the visibility check round again even when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// The time text is fixed so that it looks the same in each picture. In the calls below kind 0 is
// the other person's message and kind 1 the user's own.
CLogEntryInfo Entry(unsigned int kind, int number, int icon, const wchar_t* name, const wchar_t* text)
{
    return CLogEntryInfo(kind, number, icon, CZavString(name), CZavString(L"(29.12.2026 10:15)"), CZavString(text));
}
} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    // Exit code 2 means that the scenes could not start, 3 that the window could not be created.
    if (!SceneShot::Start())
        return 2;
    CGlobalSettings settings;
    settings.m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
    settings.m_interface.m_nUseSmilies = 1;
    settings.m_interface.m_nScaleSmilies = 1;
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    InitProgramControls();
    CSmileyPack pack(CZavString(ZAV_DEFAULT_SMILEY_PACK), nullptr);
    // Waits at most 500 times 20 ms, 10 seconds in all, and then goes on with whatever the pack
    // has loaded.
    for (int i = 0; i < 500 && !pack.IsLoaderDone(); ++i)
        Sleep(20);
    SetCurrentSmileyPack(&pack);

    CQuietObserver observer;
    CMessageWindow* window = new CMessageWindow(&observer);
    window->GetSettings().m_bShowToolbarSend = 1;
    window->GetSettings().m_strYourName = CZavString(L"\x042F");
    if (!window->Create(nullptr))
        return 3;
    const wchar_t* names[] = {L"\x0410\x043B\x0451\x043D\x0430", L"\x0414\x043C\x0438\x0442\x0440\x0438\x0439",
                              L"\x0421\x0435\x0440\x0433\x0435\x0439 \x041F."};
    const int statusImages[] = {14, 2, 12}; // online, away, occupied
    // The contacts get the ids 100, 101 and 102, so the tab activated below is the second name,
    // whose chat is filled in.
    for (int i = 0; i < 3; ++i)
    {
        CZavArray<int> tabIcons(10);
        tabIcons.Add(statusImages[i]);
        window->OpenTab(100 + i, CZavString(names[i]), tabIcons);
    }
    window->ActivateTab(101);
    CZavArray<CLogEntryInfo> chat(10);
    chat.Add(Entry(0, 0, 22, names[1], L"\x041F\x0440\x0438\x0432\x0435\x0442! :-) \x041A\x0430\x043A \x0434\x0435\x043B\x0430?"));
    chat.Add(Entry(1, 1, 24, L"\x042F", L"\x0412\x0441\x0451 \x0445\x043E\x0440\x043E\x0448\x043E ;-) \x0410 \x0443 \x0442\x0435\x0431\x044F?"));
    chat.Add(Entry(0, 0, 22, names[1], L"\x0422\x043E\x0436\x0435 :-D"));
    window->SetVisible(true);
    window->AddEntries(101, chat);
    // A message for a tab that is not selected: that tab blinks.
    window->AddMessage(100, Entry(0, 0, 22, names[0], L"\x0417\x0434\x0440\x0430\x0432\x0441\x0442\x0432\x0443\x0439"));
    if (CChatPage* page = window->GetSelectedPage())
        SetWindowTextW(page->GetInput(), L"\x0421\x043A\x043E\x0440\x043E \x0431\x0443\x0434\x0443");

    // Run gets the scene as a callback, which returns once the window is no longer visible.
    SceneShot::Run(L"msgwin", [&]() { PumpWhileVisible(*window); });

    // The closes the first scene posted are spent before the window shows again.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    // Comes after the queue is emptied, since a leftover close would end the second scene early.
    window->SetVisible(true);
    if (CChatPage* page = window->GetSelectedPage())
        SetFocus(page->GetInput());
    SceneShot::Run(L"msgmenu", [&]() {
        window->ShowMenu(false);
        PumpWhileVisible(*window);
    });

    // The window goes first, while its observer, the pack and the settings still exist. The global
    // pointers are then cleared, because they lead to locals that end with this function.
    delete window;
    SetCurrentSmileyPack(nullptr);
    SetGlobalSettings(nullptr);
    return 0;
}
