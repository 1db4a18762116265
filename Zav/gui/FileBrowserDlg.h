// The program's own file dialog: browses from the device's root, lists folders and the
// files that match a filter, and returns one path to open or to save.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include "ZavString.h"
#include "ZavWMUI_BigDlg.h"

// Characters of every path and filter buffer, terminator included.
const int ZAV_FB_PATH_CHARS = 260;

// Program-wide, for the whole process: the chosen path (empty at start; its folder is where
// the next opening starts), the Show-All-Files flag and the view mode (0 list, 1 details).
extern wchar_t g_szFileBrowserResult[ZAV_FB_PATH_CHARS];
extern int g_bFileBrowserShowAll;
extern int g_nFileBrowserViewMode;

class CFileBrowserDlg : public UI::CZavWMUI_BigDlg
{
public:
    enum TMode { EModeSave = 0, EModeOpen = 1 };
    // Menu commands.
    enum { CmdLeftKey = 0, CmdUp, CmdRefresh, CmdShowAll, CmdListView, CmdDetailsView, CmdCancel };

    // filters: patterns each ended by ";", for example "*.wav;". A longer list is cut.
    CFileBrowserDlg(const wchar_t* filters, int mode);

    // OK when a path was chosen: it is then in g_szFileBrowserResult.
    int DoModal(HWND parent);

    // The size column's text: "%d" up to 1024 bytes, "%.2fK" up to 1 MiB, "%.2fM" above.
    static CZavString FormatSize(unsigned long long size);
    // "%04d/%02d/%02d %02d:%02d" of a last-write time, in local time.
    static CZavString FormatDate(const FILETIME& written);
    // What the device's root "\" is on this machine: the drive of the program folder, "Z:".
    static CZavString RootDrive();

    // For callers and tests.
    const wchar_t* GetCurrentFolder() const { return m_szFolder; }
    const wchar_t* GetCurrentFilter() const { return m_szFilter; }
    int GetFolderCount() const { return m_nFolders; }
    bool IsNameFinal() const { return m_bNameFinal; }
    bool LeftKeyIsSave() const { return m_bLeftIsSave; }
    // Runs a menu command as if chosen from the menu.
    void RunCommand(int command);
    // Enters a sub-folder of the current one; false when it would not fit the buffer.
    bool EnterFolder(const wchar_t* name);
    void GoUp();

    void OnInitDialog() override;
    void OnCommand(int code, int id, HWND control) override;
    void OnNotify(HWND from, int id, int code, NMHDR* header) override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;

private:
    // Stretches the list over the full-screen dialog; the other controls keep their sizes.
    void Layout();
    void FillList();
    void FillPathList();
    void OnLeftKey();
    void ShowMenu();
    void SetLeftKey(bool save);
    void ApplyViewMode();
    void OnSelectionChanged();
    bool FinishWith(const wchar_t* name);
    CZavString SystemPath(const wchar_t* folder) const;
    CZavString RowName(int row) const;

    HIMAGELIST m_hImages;
    int m_nFolders;
    int m_nSelected;
    wchar_t m_szFolder[ZAV_FB_PATH_CHARS];
    wchar_t m_szFilter[ZAV_FB_PATH_CHARS];
    wchar_t m_szFilters[ZAV_FB_PATH_CHARS];
    int m_nMode;
    bool m_bNameFinal;
    bool m_bLeftIsSave;
    // Set while the dialog itself changes the list, so its notifications are not the user's.
    bool m_bFilling;
};
