// Shows the contact-list control for screenshots: group mode and simple mode in one and two
// columns, with three accounts, groups, unread marks and a contact's menu. Argument: the
// folder for the handshake files; "<scene>.ready" once painted, the scene ends at "<scene>.done".
#include <windows.h>
#include <string>
#include <thread>
#include "CLTestSupport.h"
#include "ContactListData.h"
#include "GlobalSettings.h"
#include "ProgramTexts.h"
#include "SceneShot.h"
#include "SkinBackground.h"
#include "SkinIcons.h"

namespace
{
// Sleeping alone would leave the control's paint and timer messages undelivered, so the wait keeps
// dispatching them until ms milliseconds have passed.
void PumpFor(DWORD ms)
{
    DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    while (GetTickCount() - start < ms)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

// Passes PumpFor as the way to wait, so the windows can go on painting while a scene is held. Call
// it on the window's own thread, because PeekMessageW only sees the calling thread's messages.
void WaitDone(const wchar_t* scene)
{
    SceneShot::WaitDone(scene, PumpFor);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    if (!SceneShot::Start())
        return 2;
    CGlobalSettings settings;
    settings.m_bWideMenus = 1;
    settings.m_nCLMode = 1;
    settings.m_nCLColumns = 1;
    settings.m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
    // The settings live on this stack frame, so the null passed at the end takes the pointer back
    // before the frame goes.
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    InitProgramControls();
    if (!Plugin().module)
        return 3;

    // The work area need not start at 0,0, hence the subtractions below: 26 to 588 gives a host
    // 562 pixels high.
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"CLShotHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"CLShotHost", L"Zav", WS_POPUP | WS_VISIBLE, work.left, work.top,
                                work.right - work.left, work.bottom - work.top, nullptr, nullptr, instance, nullptr);

    CLWorld* world = new CLWorld();
    CLWorld& w = *world;
    // Child coordinates count from the host's corner, and a WS_POPUP window without a border is
    // client area throughout, so the control starts at 0,0.
    RECT rc = {0, 0, work.right - work.left, work.bottom - work.top};
    w.ctrl->Create(WS_VISIBLE, rc, host);

    unsigned int uvo = w.Account(L"Uvo 123456789");
    unsigned int friends = w.Group(uvo, L"Friends");
    unsigned int work1 = w.Group(uvo, L"Work");
    unsigned int family = w.Group(uvo, L"Family");
    const struct
    {
        unsigned int* group;
        const wchar_t* name;
        unsigned int status, image;
    } people[] = {{&friends, L"Anna", 2, 14}, {&friends, L"Boris", 11, 2},  {&friends, L"Clara", 0, 13},
                  {&friends, L"Dmitri", 0, 13}, {&work1, L"Office", 12, 11}, {&work1, L"Boss", 13, 12},
                  {&work1, L"Helpdesk", 0, 13}, {&family, L"Mum", 2, 14},   {&family, L"Dad", 0, 13}};
    std::vector<unsigned int> ids;
    for (const auto& p : people)
    {
        unsigned int id = w.Contact(uvo, *p.group, p.name, p.status, p.image);
        // Contact has already given the plug-in this status; the extra call also sends the image
        // as a status icon, which people with status 0 go without.
        if (p.status)
            w.Status(id, p.status, p.image);
        // The ids follow the table's order, so ids[0] is Anna, ids[1] is Boris and ids[3] is
        // Dmitri.
        ids.push_back(id);
    }
    unsigned int stranger = w.Contact(uvo, 0, L"Stranger 555", 0);
    unsigned int jabber = w.Account(L"me@jabber.example");
    unsigned int team = w.Group(jabber, L"Team");
    unsigned int kate = w.Contact(jabber, team, L"kate@jabber.example", 2, 14);
    w.Status(kate, 2, 14);
    unsigned int lev = w.Contact(jabber, team, L"lev@jabber.example", 0);
    unsigned int third = w.Account(L"Second Uvo");
    unsigned int old = w.Group(third, L"Old friends");
    unsigned int olga = w.Contact(third, old, L"Olga", 0);
    w.Settle();
    (void)stranger;
    (void)lev;

    // Unread marks: one in an open group, one in a closed group.
    w.ctrl->MarkUnread(ids[3], 1, 22);
    w.ctrl->MarkUnread(olga, 2, 22);
    CCLAccountItem* account;
    CCLGroupItem* group;
    if (w.ctrl->FindGroupItem(old, third, account, group))
        group->SetOpen(false);
    if (w.ctrl->FindGroupItem(family, uvo, account, group))
        group->SetOpen(false);
    w.ctrl->SetSelection(nullptr);
    CCLAccountItem* a;
    CCLGroupItem* g;
    CCLContactItem* c;
    if (w.ctrl->FindContactInGroups(ids[1], a, g, c))
        w.ctrl->SetSelection(c);

    struct Scene
    {
        const wchar_t* name;
        int mode, columns;
    };
    const Scene scenes[] = {{L"cl-groups", 1, 1}, {L"cl-groups2", 1, 2}, {L"cl-simple", 0, 1}, {L"cl-simple2", 0, 2}};
    for (const Scene& s : scenes)
    {
        w.ctrl->SetMode(s.mode);
        w.ctrl->SetColumns(s.columns);
        // The selection is looked up in the group tree, so simple mode skips it. The fresh search
        // avoids relying on an item pointer from before the mode change.
        if (s.mode == 1 && w.ctrl->FindContactInGroups(ids[1], a, g, c))
            w.ctrl->SetSelection(c);
        PumpFor(600);
        SceneShot::Announce(s.name);
        WaitDone(s.name);
    }

    // A contact's menu, opened from the keyboard.
    w.ctrl->SetMode(1);
    w.ctrl->SetColumns(1);
    if (w.ctrl->FindContactInGroups(ids[0], a, g, c))
        w.ctrl->SetSelection(c);
    PumpFor(300);
    // Sending WM_CONTEXTMENU keeps this thread busy until the menu closes, so a second thread has
    // to announce the scene and end the menu.
    std::thread stage([&]() {
        HWND menu = nullptr;
        // At most 300 tries 20 ms apart, about six seconds. If no menu turns up, the scene is
        // still announced and only the cancel is skipped.
        for (int i = 0; i < 300 && !menu; ++i, Sleep(20))
            menu = FindWindowW(L"ZAVMENUWNDCLASS", nullptr);
        Sleep(700);
        SceneShot::Announce(L"cl-menu");
        SceneShot::WaitDone(L"cl-menu");
        if (menu)
            PostMessageW(menu, WM_CANCELMODE, 0, 0);
    });
    // Coordinates of -1,-1 are how Windows marks a context menu asked for from the keyboard.
    SendMessageW(w.ctrl->GetHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.ctrl->GetHwnd()), MAKELPARAM(-1, -1));
    stage.join();

    delete world;
    DestroyWindow(host);
    SetGlobalSettings(nullptr);
    return 0;
}
