// A chat log as the screen shows it, with the default skin and smiley pack: Cyrillic
// messages, links, smilies, an event line, a separator and a selection, kept at QVGA
// (96 dpi) and VGA (192 dpi) in the build tree's screenshots folder.
#include "LogTestUtil.h"
#include "GlobalSettings.h"
#include "SkinBackground.h"
#include "ShotCanvas.h"
#include "SkinIcons.h"
#include "SmileyWidget.h"

using namespace LogTest;

namespace
{

// Draws the log at one dpi and saves it to path; true only if the smiley pack loaded and the
// picture was saved. The dpi, smiley scaling, global settings, brush and pack it sets are
// process-wide, so they are put back or cleared before it returns, ready for the next call.
bool Shoot(int dpi, int width, int height, const std::wstring& path)
{
    int savedX = g_HIDPI_LogPixelsX, savedY = g_HIDPI_LogPixelsY;
    g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = dpi;
    ForceSmileyScaling(dpi != 96 ? 1 : 0);
    CGlobalSettings global;
    global.Load(static_cast<Services::CSettingsStore*>(nullptr));
    global.m_interface.m_strSkinName = CZavString(L"Zav PDA skin");
    SetGlobalSettings(&global);
    bool ok = false;
    {
        // This inner block ends before the global settings are cleared, so the icons, the
        // background and the pack are destroyed while those settings are still set.
        CSkinIcons icons;
        CSkinBackground background(icons);
        SetSmileyBackgroundBrush(background.GetBrush());
        CSmileyPack pack(CZavString(L"Zav PDA smilies"), nullptr);
        DWORD start = GetTickCount();
        // Waits about ten seconds at most; a timeout does not end the function, as IsLoaded
        // decides the result at the end. The unsigned subtraction stays right when the tick count
        // wraps.
        while (!pack.IsLoaderDone() && GetTickCount() - start < 10000)
            Sleep(5);
        SetCurrentSmileyPack(&pack);
        CMessageWindowSettings settings(static_cast<Services::CSettingsStore*>(nullptr));
        settings.m_bShowTime = 1;
        settings.CreateFonts();

        HWND host = CreateHost(width, height);
        // CreateHost leaves the host topmost on the screen, so it is moved out past the left edge:
        // at width 240 it covers x from -720 to -480. The next CreateHost call brings it back.
        SetWindowPos(host, HWND_NOTOPMOST, -3 * width, 0, width, height, SWP_NOACTIVATE);
        RECT rc = {0, 0, width, height};
        CMessageLogView* view = CMessageLogView::Create(host, rc, &settings, nullptr, 0);
        auto add = [&](unsigned kind, const wchar_t* name, const wchar_t* time, const wchar_t* text, int icon) {
            view->AddEntry(
                CLogEntryInfo(kind, 1, icon, CZavString(name), CZavString(time), CZavString(text)));
        };
        add(0, L"Маша", L"(29.12.2026 09:14)", L"Привет! Как дела? :)", 22);
        add(1, L"Я", L"(29.12.2026 09:15)",
            L"Отлично ;) Смотри: www.example.com/фото, и ещё http://zav.example/a", 24);
        add(3, L"", L"", L"", -1);
        add(2, L"Маша в сети", L" (29.12.2026 09:16)", L"", 61);
        add(0, L"Маша", L"(29.12.2026 09:17)",
            L"Супер :D Завтра в кино? B-) *ROSE* Длинноесловобезпробеловкотороенепомещается", 22);
        add(1, L"Я", L"(29.12.2026 09:18)", L"Да! :P\r\nВо сколько?", 23);
        // A selection from inside the second message into the third.
        CMessageLog* log = view->GetLog();
        // The separator and the event line are entries too, so the second and third messages are
        // entries 1 and 4.
        CLogEntry* from = log->GetEntry(1);
        CLogEntry* to = log->GetEntry(4);
        POINT a = {from->m_rect.left + width / 3, from->m_rect.bottom - 3};
        POINT b = {to->m_rect.left + width / 4, to->m_rect.top + (to->m_rect.bottom - to->m_rect.top) / 2};
        HDC measure = GetDC(*view);
        log->SetSelection(a, b, measure);
        ReleaseDC(*view, measure);
        SendMessageW(*view, WM_VSCROLL, SB_TOP, 0);
        Pump();

        // Painted as the framework paints it, into a bitmap: the window stays off the shared
        // display, where it could cover another test program's window.
        HDC screen = GetDC(host);
        CShotCanvas canvas(screen, width, height);
        HDC dc = canvas.Dc();
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, view->GetBkBrush());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, view->GetTextColor());
        view->Paint(dc);
        // The smiley windows over it, each at its place in the view.
        for (int i = 0; i < log->GetCount(); ++i)
        {
            // The cast below is unchecked and holds only for message entries; the separator and
            // the event line have to be passed over.
            if (log->GetEntry(i)->GetType() != LOG_TYPE_MESSAGE)
                continue;
            CMessageBody* body = static_cast<CMessageEntry*>(log->GetEntry(i))->m_pBody;
            for (int k = 0; k < body->m_smileyWidgets.GetCount(); ++k)
            {
                CSmileyWidget* widget = body->m_smileyWidgets[k];
                RECT r;
                GetWindowRect(*widget, &r);
                MapWindowPoints(nullptr, *view, reinterpret_cast<POINT*>(&r), 2);
                POINT origin;
                // The widget paints from its own (0, 0); for one at (50, 30) in the view, the
                // moved origin puts that at pixel (50, 30) of the bitmap. The old origin goes back
                // afterwards, or later drawing would be shifted.
                SetViewportOrgEx(dc, r.left, r.top, &origin);
                RECT box = {0, 0, r.right - r.left, r.bottom - r.top};
                FillRect(dc, &box, widget->GetBkBrush());
                widget->Paint(dc);
                SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
            }
        }
        ok = pack.IsLoaded() && canvas.Save(path);
        ReleaseDC(host, screen);
        // The view goes before the pack and the brush are unset, and these are unset before the
        // block destroys the objects behind them.
        delete view;
        SetCurrentSmileyPack(nullptr);
        SetSmileyBackgroundBrush(nullptr);
    }
    SetGlobalSettings(nullptr);
    ForceSmileyScaling(-1);
    g_HIDPI_LogPixelsX = savedX;
    g_HIDPI_LogPixelsY = savedY;
    return ok;
}

TEST(LogScreenshots, ChatAtQvgaAndVga)
{
    // The L prefix of the first literal makes the whole joined literal wide. CreateDirectoryW
    // fails when the folder is already there, which is fine here, so its result is not looked at.
    std::wstring folder = L"" ZAV_SCREENSHOT_DIR;
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(Shoot(96, 240, 320, folder + L"\\message-log-240x320.png"));
    EXPECT_TRUE(Shoot(192, 480, 640, folder + L"\\message-log-480x640.png"));
}

} // namespace
