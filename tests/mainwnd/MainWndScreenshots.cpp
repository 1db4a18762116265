// Shows the real main window for screenshots: two accounts with groups and contacts, their
// status buttons, and the main menu open. Argument: the folder for the hand-shake files.
#include <windows.h>
#include "ProgramTestSupport.h"
#include "SceneShot.h"
#include "ContactListData.h"
#include "CoreServices.h"
#include "ProtocolsManager.h"
#include "PluginEventArgs.h"

namespace
{
void Settle(CProgram& program, DWORD ms)
{
    program.Settle(ms);
}

// Sends the same status event that a plug-in would send for the account. Account 0 is used below
// for the status that belongs to no single account.
void Status(unsigned int account, unsigned int status, unsigned int image)
{
    CStatusInfo info;
    info.m_nStatus = status;
    info.m_images.Add(image);
    ReportToManager(account, BusName::StatusChanged, NewEventArgStatusInfo(info));
}

void Online(unsigned int contact, unsigned int status, unsigned int image)
{
    // The plug-in's own answer is set before the list is notified, so a handler that asks the
    // plug-in again gets the same status.
    PluginSetContactStatus(contact, status, image);
    CContactStatusInfo info;
    info.m_nStatus = status;
    CImageStack stack;
    stack.Add(image);
    info.m_statusIcons.Add(stack);
    g_pContactListData->NotifyContactStatusChanged(contact, info);
}
} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    // Each start-up step that fails has its own exit code: 2 for the scene hand-shake, 3 for the
    // plug-in and 4 for the program.
    if (!SceneShot::Start())
        return 2;
    if (!Plugin().Load(L"TestProto"))
        return 3;
    SeedOptions options;
    options.trayIcon = false;
    SeedProgram({{L"alice@uvo", -1,
                  {{L"Bob", L"Friends"}, {L"Carol", L"Friends"}, {L"Dave", L"Work"}, {L"Erin", L"Work"}}},
                 {L"frank@xmpp", -1, {{L"Grace", L"Family"}, {L"Heidi", L""}}}},
                options);
    CProgram program;
    if (!program.Start())
        return 4;
    unsigned int alice = program.AccountNamed(L"alice@uvo"), frank = program.AccountNamed(L"frank@xmpp");
    Plugin().setStatus(alice, 2);
    Plugin().setStatus(frank, 11);
    // Each account's status button first, then a second one (its extended status).
    CZavArray<unsigned int> offline(2), extra(2);
    offline.Add(13);
    extra.Add(58);
    ReportToManager(alice, BusName::AddStatusButton, NewEventArgArray(offline));
    // This second request gives alice two buttons, while frank keeps one, so the picture shows
    // both layouts.
    ReportToManager(alice, BusName::AddStatusButton, NewEventArgArray(extra));
    ReportToManager(frank, BusName::AddStatusButton, NewEventArgArray(offline));
    Status(alice, 2, 14);
    Status(frank, 11, 2);
    Status(0, 2, 14);
    const struct
    {
        const wchar_t* alias;
        unsigned int status;
        unsigned int image;
    } online[] = {{L"Bob", 2, 14},    {L"Dave", 11, 2},   {L"Grace", 13, 12},
                  {L"Carol", 0, 13}, {L"Erin", 0, 13},   {L"Heidi", 0, 13}};
    for (const auto& o : online)
        Online(program.ContactNamed(o.alias), o.status, o.image);
    // Carol's chat is not open, so her message stays waiting. The pause after it lets the window
    // show the result before the first picture is announced.
    DeliverMessage(program.ContactNamed(L"Carol"), L"Are you there?");
    Settle(program, 800);

    SceneShot::Announce(L"main");
    // The callback keeps the program's messages running during the wait; without it the window
    // could not repaint while its picture is taken.
    SceneShot::WaitDone(L"main", [&](DWORD ms) { program.Settle(ms); });
    SceneShot::Run(L"main-menu", [&]() { program.Wnd()->ShowMainMenu(); });
    program.Stop();
    return 0;
}
