// The file browser: folder and file listing, path list, filters, open and save modes.
#include "FileBrowserDlg.h"
#include "HIDPI.h"
#include "PopupMenu.h"
#include "GlobalSettings.h"
#include "ProgramTexts.h"
#include "ZavGuiRes.h"
#include "ZavFile.h"
#include <shellapi.h>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

// Receives the full path when a file is chosen and keeps it afterwards; the next dialog starts in
// that path's folder. Cancelling leaves it as it was.
wchar_t g_szFileBrowserResult[ZAV_FB_PATH_CHARS] = L"";
// These two settings are globals, so they outlast a single dialog. In the view mode, 1 means the
// details view and 0 the plain list.
int g_bFileBrowserShowAll = 0;
int g_nFileBrowserViewMode = 0;

namespace
{
const int kTextOpen = 234, kTextSave = 240, kTextMenu = 231, kTextCancel = 229;
const int kTextName = 249, kTextSize = 250, kTextDate = 251;
const int kTextUp = 253, kTextRefresh = 254, kTextShowAll = 255, kTextList = 256, kTextDetails = 257;
// The first image marks "show all" while it is on; the second marks whichever of the two views is
// current.
const int kTickImage = 63, kMarkImage = 45;

// Holds what the directory search returned for one name, so the rows can be sorted and their size
// and date written without asking the file system for them again.
struct TEntry
{
    std::wstring name;
    bool folder;
    unsigned long long size;
    FILETIME written;
};

// Compares raw character codes, not the user's language order: "Zoo" sorts before "apple", because
// capitals have lower codes.
bool ByCodeUnits(const TEntry& a, const TEntry& b)
{
    return a.name < b.name;
}

// Copies into a buffer of ZAV_FB_PATH_CHARS; false (buffer untouched) when it would not fit.
bool CopyPath(wchar_t* destination, const std::wstring& text)
{
    // The extra one is for the terminator, so the longest text accepted has ZAV_FB_PATH_CHARS - 1
    // characters.
    if (text.size() + 1 > static_cast<size_t>(ZAV_FB_PATH_CHARS))
        return false;
    wcscpy(destination, text.c_str());
    return true;
}

// The length test comes first, because the subtraction would wrap around for a text shorter than
// the tail. Case counts: "a.TXT" does not end with ".txt".
bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

CFileBrowserDlg::CFileBrowserDlg(const wchar_t* filters, int mode)
    : m_hImages(nullptr), m_nFolders(0), m_nSelected(-1), m_nMode(mode), m_bNameFinal(true),
      m_bLeftIsSave(mode == EModeSave), m_bFilling(false)
{
    // m_szFolder holds the folder without a drive and both begins and ends with a backslash; the
    // root is a single one. The methods that cut or extend the path depend on this form, so every
    // change must keep it.
    m_szFolder[0] = L'\\';
    m_szFolder[1] = 0;
    m_szFilter[0] = 0;
    m_szFilters[0] = 0;
    // lstrcpynW cuts the text to the buffer and terminates it. A null filter list leaves the
    // buffer empty, and then all files are shown.
    if (filters)
        lstrcpynW(m_szFilters, filters, ZAV_FB_PATH_CHARS);
}

int CFileBrowserDlg::DoModal(HWND parent)
{
    InitProgramControls();
    return CZavWMUI_Dlg::DoModal(IDD_ZAV_FILEBROWSER, GetProgramInstance(), parent);
}

// Both limits belong to the smaller unit: 1024 gives "1024", 1536 gives "1.50K", 1048576 gives
// "1024.00K" and 1572864 gives "1.50M". There is no larger unit, so 2 GB reads "2048.00M".
CZavString CFileBrowserDlg::FormatSize(unsigned long long size)
{
    wchar_t text[64];
    if (size <= 1024)
        swprintf(text, 64, L"%d", static_cast<int>(size));
    else if (size <= 1048576ULL)
        swprintf(text, 64, L"%.2fK", static_cast<double>(static_cast<float>(size) * (1.0f / 1024.0f)));
    else
        swprintf(text, 64, L"%.2fM", static_cast<double>(static_cast<float>(size) * (1.0f / 1048576.0f)));
    return CZavString(text);
}

// Shows local time with fixed widths and the year first, for example "2009/03/07 14:05".
CZavString CFileBrowserDlg::FormatDate(const FILETIME& written)
{
    FILETIME local;
    SYSTEMTIME time = {};
    FileTimeToLocalFileTime(&written, &local);
    FileTimeToSystemTime(&local, &time);
    wchar_t text[32];
    swprintf(text, 32, L"%04d/%02d/%02d %02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
    return CZavString(text);
}

// Returns a drive such as "C:" when the program's folder starts with one, else an empty string, as
// on Windows CE, where paths have no drive letter. The browser therefore stays on the program's
// own drive.
CZavString CFileBrowserDlg::RootDrive()
{
    CZavString app = GetAppDir();
    if (app.GetLength() >= 2 && app.c_str()[1] == L':')
        return app.Substring(0, 2);
    return CZavString();
}

// The folder must start with a backslash, since the drive is simply put in front: "C:" and
// "\Docs\" give "C:\Docs\".
CZavString CFileBrowserDlg::SystemPath(const wchar_t* folder) const
{
    return RootDrive() + CZavString(folder);
}

void CFileBrowserDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();

    // Filters: each pattern ended by ";".
    HWND filters = GetDlgItem(IDC_FB_FILTER);
    // "*.txt;*.log" gives two entries. The last pattern may lack its semicolon, and empty pieces,
    // as in ";;", are skipped.
    std::wstring list = m_szFilters;
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos)
            end = list.size();
        if (end > start)
        {
            std::wstring pattern = list.substr(start, end - start);
            SendMessageW(filters, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pattern.c_str()));
        }
        start = end + 1;
    }
    if (SendMessageW(filters, CB_GETCOUNT, 0, 0) > 0)
    {
        SendMessageW(filters, CB_SETCURSEL, 0, 0);
        GetWindowTextW(filters, m_szFilter, ZAV_FB_PATH_CHARS);
        // CB_GETLBTEXT takes no buffer size, so the length is checked first. The strict comparison
        // leaves room for the terminator.
        if (SendMessageW(filters, CB_GETLBTEXTLEN, 0, 0) < ZAV_FB_PATH_CHARS)
            SendMessageW(filters, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(m_szFilter));
    }

    // List view: the shell's small icons (shared, so the list must not destroy them).
    HWND view = GetDlgItem(IDC_FB_LIST);
    SetWindowLongPtrW(view, GWL_STYLE, GetWindowLongPtrW(view, GWL_STYLE) | LVS_SHAREIMAGELISTS);
    SHFILEINFOW info = {};
    // SHGFI_USEFILEATTRIBUTES lets the shell answer from the name alone, so no such file has to
    // exist. The return value is the system image list, and the icon indexes FillList gets for its
    // rows refer to this same list.
    m_hImages = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(L"dummy.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                                                            SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX |
                                                                SHGFI_SMALLICON));
    if (m_hImages)
        ListView_SetImageList(view, m_hImages, LVSIL_SMALL);
    ListView_SetExtendedListViewStyle(view, LVS_EX_FULLROWSELECT);
    struct
    {
        int text, width, format;
    } columns[3] = {{kTextName, 120, LVCFMT_LEFT}, {kTextSize, 55, LVCFMT_RIGHT}, {kTextDate, 100, LVCFMT_LEFT}};
    for (int i = 0; i < 3; ++i)
    {
        CZavString caption = ProgramText(columns[i].text);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = columns[i].format;
        // Widths are given unscaled in the table and adapted to the screen's resolution here.
        column.cx = HIDPI_ScaleX(columns[i].width);
        column.pszText = const_cast<wchar_t*>(caption.c_str());
        column.iSubItem = i;
        ListView_InsertColumn(view, i, &column);
    }
    ApplyViewMode();

    // Start in the folder of the last result, else at the root.
    std::wstring last = g_szFileBrowserResult;
    std::wstring drive = RootDrive().c_str();
    if (!drive.empty() && last.size() >= drive.size() && _wcsnicmp(last.c_str(), drive.c_str(), drive.size()) == 0)
        last = last.substr(drive.size());
    size_t slash = last.rfind(L'\\');
    if (!last.empty() && slash != std::wstring::npos && last[0] == L'\\')
        CopyPath(m_szFolder, last.substr(0, slash + 1));

    // FillList must come before FillPathList: it falls back to the root if the folder no longer
    // exists, and the path list has to show the folder actually in use.
    FillList();
    FillPathList();
    Layout();

    HWND name = GetDlgItem(IDC_FB_NAME);
    // This has to follow FillList, which selects the first row and may thereby fill the name field
    // and turn the left key into Open. In save mode the field becomes editable, starts with the
    // filter text, and the left key saves. In open mode the field is only a display; the name is
    // taken from the selected row.
    if (m_nMode == EModeSave)
    {
        SendMessageW(name, EM_SETREADONLY, FALSE, 0);
        SendMessageW(name, EM_LIMITTEXT, ZAV_FB_PATH_CHARS - 1, 0);
        SetWindowTextW(name, m_szFilter);
        SetFocus(name);
        m_bNameFinal = true;
        SetLeftKey(true);
    }
    else
        SetWindowTextW(name, L"");
}

void CFileBrowserDlg::ApplyViewMode()
{
    HWND view = GetDlgItem(IDC_FB_LIST);
    // The view type is a number held in several style bits, not a set of separate flags, so the
    // old value must be cleared before the new one is put in.
    LONG_PTR style = GetWindowLongPtrW(view, GWL_STYLE) & ~static_cast<LONG_PTR>(LVS_TYPEMASK);
    style |= g_nFileBrowserViewMode == 1 ? LVS_REPORT : LVS_LIST;
    SetWindowLongPtrW(view, GWL_STYLE, style);
}

// Rebuilds the rows from m_szFolder, the filter and the show-all setting, with all folders before
// all files. Other methods rely on this order: a row below m_nFolders is a folder, the rest are
// files.
void CFileBrowserDlg::FillList()
{
    HWND view = GetDlgItem(IDC_FB_LIST);
    // While this is set, OnNotify ignores the list's messages, so deleting and inserting rows does
    // not disturb the name field or the left key.
    m_bFilling = true;
    if (m_nMode == EModeOpen)
        SetDlgItemTextW(m_hWnd, IDC_FB_NAME, L"");
    ListView_DeleteAllItems(view);
    m_nFolders = 0;
    m_nSelected = -1;

    // A folder that has gone is replaced by the root.
    std::wstring folder = m_szFolder;
    if (folder != L"\\")
    {
        // The folder is tested without its trailing backslash, "\Docs\" as "\Docs". The root
        // itself is not tested.
        CZavString probe = SystemPath(folder.substr(0, folder.size() - 1).c_str());
        DWORD attributes = GetFileAttributesW(probe.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        {
            m_szFolder[0] = L'\\';
            m_szFolder[1] = 0;
            folder = m_szFolder;
        }
    }

    std::vector<TEntry> folders, files;
    // Runs one search and keeps either folders or files. Two passes are needed because the filter
    // is meant for files alone: with "*.txt" a single search would hide the folders too. If
    // nothing matches, the target list just stays empty.
    auto collect = [&](const wchar_t* mask, bool wantFolders) {
        CZavString pattern = SystemPath((folder + mask).c_str());
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(pattern.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return;
        do
        {
            if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0)
                continue;
            bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (isFolder != wantFolders)
                continue;
            // Hidden entries are left out unless the show-all setting is on; this applies to
            // folders and files alike.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && !g_bFileBrowserShowAll)
                continue;
            TEntry entry;
            entry.name = data.cFileName;
            entry.folder = isFolder;
            // The high half is widened before the shift, since shifting a 32-bit value by 32 is
            // undefined. A high half of 1 and a low half of 0 give 4294967296 bytes.
            entry.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            entry.written = data.ftLastWriteTime;
            (wantFolders ? folders : files).push_back(entry);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    };
    collect(L"*", true);
    collect(m_szFilter[0] ? m_szFilter : L"*.*", false);
    std::sort(folders.begin(), folders.end(), ByCodeUnits);
    std::sort(files.begin(), files.end(), ByCodeUnits);

    int row = 0;
    // Adds one row at the end; row counts on across both loops, so files continue where the
    // folders stop. The icon is looked up by the real path here, unlike the name-only lookup that
    // fetched the image list. Folders get an empty size column.
    auto add = [&](const TEntry& entry) {
        CZavString path = SystemPath((folder + entry.name).c_str());
        SHFILEINFOW info = {};
        SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(entry.name.c_str());
        item.iImage = info.iIcon;
        int index = ListView_InsertItem(view, &item);
        CZavString size = entry.folder ? CZavString() : FormatSize(entry.size);
        CZavString date = FormatDate(entry.written);
        ListView_SetItemText(view, index, 1, const_cast<wchar_t*>(size.c_str()));
        ListView_SetItemText(view, index, 2, const_cast<wchar_t*>(date.c_str()));
        ++row;
    };
    for (const TEntry& entry : folders)
        add(entry);
    m_nFolders = static_cast<int>(folders.size());
    for (const TEntry& entry : files)
        add(entry);
    // The flag must drop, and m_nFolders must be set, before the first row is selected, because
    // OnSelectionChanged needs the count to tell a folder from a file. The direct call updates the
    // name and the key whether or not a notification arrives. In an empty folder m_nSelected stays
    // -1.
    m_bFilling = false;
    if (row > 0)
    {
        ListView_SetItemState(view, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        OnSelectionChanged();
    }
}

// For "\Docs\Mail\" the entries are "\", then "Docs" indented by two spaces and "Mail" by four.
// Each entry's index equals its depth, and OnCommand uses the index that way, so no other rows may
// be added in between. The current folder is the last entry.
void CFileBrowserDlg::FillPathList()
{
    HWND paths = GetDlgItem(IDC_FB_PATH);
    SendMessageW(paths, CB_RESETCONTENT, 0, 0);
    SendMessageW(paths, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"\\"));
    std::wstring folder = m_szFolder;
    size_t start = 1;
    int depth = 1;
    while (start < folder.size())
    {
        size_t end = folder.find(L'\\', start);
        if (end == std::wstring::npos)
            break;
        std::wstring entry = std::wstring(2 * depth, L' ') + folder.substr(start, end - start);
        SendMessageW(paths, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        start = end + 1;
        ++depth;
    }
    int count = static_cast<int>(SendMessageW(paths, CB_GETCOUNT, 0, 0));
    SendMessageW(paths, CB_SETCURSEL, count - 1, 0);
    // A single entry means the root, which has no parent to go to.
    EnableWindow(GetDlgItem(IDC_FB_UP), count > 1);
}

// The name is read back from the first column, so that column must hold the bare file name and
// nothing else.
CZavString CFileBrowserDlg::RowName(int row) const
{
    wchar_t name[ZAV_FB_PATH_CHARS] = {};
    ListView_GetItemText(GetDlgItem(IDC_FB_LIST), row, 0, name, ZAV_FB_PATH_CHARS);
    return CZavString(name);
}

void CFileBrowserDlg::OnSelectionChanged()
{
    HWND view = GetDlgItem(IDC_FB_LIST);
    m_nSelected = ListView_GetNextItem(view, -1, LVNI_SELECTED);
    // With no row selected in save mode, the left key goes back to saving under the typed name.
    if (m_nSelected < 0)
    {
        if (m_nMode == EModeSave)
        {
            m_bNameFinal = true;
            SetLeftKey(true);
        }
        return;
    }
    if (m_nSelected < m_nFolders)
    {
        // m_bNameFinal decides what the left key does in save mode: true takes the text in the
        // name field, false enters the selected folder. A folder row therefore sets it to false
        // and changes the key to Open, while a name already typed stays in the field.
        m_bNameFinal = false;
        if (m_nMode == EModeOpen)
            SetDlgItemTextW(m_hWnd, IDC_FB_NAME, L"");
        else
            SetLeftKey(false);
    }
    else
    {
        // A file row puts its name into the field, and in save mode that name is what the left key
        // will save under.
        m_bNameFinal = true;
        CZavString name = RowName(m_nSelected);
        SetDlgItemTextW(m_hWnd, IDC_FB_NAME, name.c_str());
        if (m_nMode == EModeSave)
            SetLeftKey(true);
    }
}

void CFileBrowserDlg::SetLeftKey(bool save)
{
    // GetSoftKeyCap and ShowMenu choose their caption by this flag, so it is stored before the
    // keys are refreshed.
    m_bLeftIsSave = save;
    SetSoftKeys();
}

bool CFileBrowserDlg::EnterFolder(const wchar_t* name)
{
    // Entering "Mail" from "\Docs\" gives "\Docs\Mail\", which keeps the trailing backslash.
    std::wstring next = std::wstring(m_szFolder) + name + L"\\";
    // A path that would not fit the buffer is refused; the folder stays.
    if (!CopyPath(m_szFolder, next))
        return false;
    FillList();
    FillPathList();
    // These lines must follow FillList, whose selection of the first row may have set the key to
    // Open for a folder. After a change of folder, the left key in save mode saves there right
    // away.
    m_bNameFinal = true;
    if (m_nMode == EModeSave)
        SetLeftKey(true);
    return true;
}

void CFileBrowserDlg::GoUp()
{
    std::wstring folder = m_szFolder;
    if (folder == L"\\")
        return;
    // The search starts before the trailing backslash. In "\Docs\Mail\" it begins at index 9 and
    // finds index 5, so the first six characters, "\Docs\", remain. The result is shorter than the
    // old path and always fits.
    size_t slash = folder.rfind(L'\\', folder.size() - 2);
    CopyPath(m_szFolder, folder.substr(0, slash == std::wstring::npos ? 1 : slash + 1));
    FillList();
    FillPathList();
    m_bNameFinal = true;
    if (m_nMode == EModeSave)
        SetLeftKey(true);
}

// Stores the full path and closes the dialog with IDOK. If the path is too long it returns false,
// the dialog stays open and the earlier result is kept.
bool CFileBrowserDlg::FinishWith(const wchar_t* name)
{
    std::wstring path = std::wstring(SystemPath(m_szFolder).c_str()) + name;
    if (!CopyPath(g_szFileBrowserResult, path))
        return false;
    ::EndDialog(m_hWnd, IDOK);
    return true;
}

void CFileBrowserDlg::OnLeftKey()
{
    if (m_nMode == EModeOpen)
    {
        // In open mode the selected row decides alone: a folder is entered, a file ends the
        // dialog, and with no selection the key does nothing.
        if (m_nSelected < 0)
            return;
        CZavString name = RowName(m_nSelected);
        if (m_nSelected < m_nFolders)
            EnterFolder(name.c_str());
        else
            FinishWith(name.c_str());
        return;
    }
    if (m_bNameFinal)
    {
        // An empty name is ignored, so the dialog cannot finish with a bare folder as its result.
        wchar_t typed[ZAV_FB_PATH_CHARS] = {};
        GetDlgItemTextW(m_hWnd, IDC_FB_NAME, typed, ZAV_FB_PATH_CHARS);
        std::wstring name = typed;
        if (name.empty())
            return;
        int filter = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_FB_FILTER, CB_GETCURSEL, 0, 0));
        if (filter >= 0 && m_szFilter[0])
        {
            // Skips the leading "*" of the filter, so "*.txt" leaves ".txt". "notes" becomes
            // "notes.txt", and "notes.txt" stays as it is.
            std::wstring extension = m_szFilter + 1;
            // "*.*" names no extension to add.
            bool wildcard = extension.find_first_of(L"*?") != std::wstring::npos;
            if (!wildcard && !extension.empty() && !EndsWith(name, extension))
                name += extension;
        }
        FinishWith(name.c_str());
        return;
    }
    // Reached when m_bNameFinal is false, that is, with a folder row selected: the key opens it.
    // If no folder row is selected any more, the lines below just put the key back to saving.
    if (m_nSelected >= 0 && m_nSelected < m_nFolders)
    {
        CZavString name = RowName(m_nSelected);
        EnterFolder(name.c_str());
        return;
    }
    m_bNameFinal = true;
    SetLeftKey(true);
}

void CFileBrowserDlg::RunCommand(int command)
{
    switch (command)
    {
    case CmdLeftKey:
        OnLeftKey();
        break;
    case CmdUp:
        GoUp();
        break;
    case CmdRefresh:
        FillList();
        break;
    case CmdShowAll:
        // The setting must be flipped before the refill, because FillList reads it while
        // collecting.
        g_bFileBrowserShowAll = !g_bFileBrowserShowAll;
        FillList();
        break;
    case CmdListView:
        // Changing the view alters only the list's style; the rows stay, so no refill is needed.
        g_nFileBrowserViewMode = 0;
        ApplyViewMode();
        break;
    case CmdDetailsView:
        g_nFileBrowserViewMode = 1;
        ApplyViewMode();
        break;
    case CmdCancel:
        ::EndDialog(m_hWnd, IDCANCEL);
        break;
    default:
        break;
    }
}

void CFileBrowserDlg::ShowMenu()
{
    CPopupMenu menu;
    // The first item repeats the left soft key with the same caption, so the menu and the key
    // always agree.
    CZavString left = ProgramText(m_bLeftIsSave ? kTextSave : kTextOpen);
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, left, CmdLeftKey, nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, ProgramText(kTextUp), CmdUp, nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(
        CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, ProgramText(kTextRefresh), CmdRefresh, nullptr, nullptr, false));
    // An image of -1 is passed when the item is not marked.
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, g_bFileBrowserShowAll ? kTickImage : -1,
                                ProgramText(kTextShowAll), CmdShowAll, nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, g_nFileBrowserViewMode == 0 ? kMarkImage : -1,
                                ProgramText(kTextList), CmdListView, nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, g_nFileBrowserViewMode == 1 ? kMarkImage : -1,
                                ProgramText(kTextDetails), CmdDetailsView, nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(
        CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, ProgramText(kTextCancel), CmdCancel, nullptr, nullptr, false));
    CGlobalSettings* settings = GetGlobalSettings();
    PopupMenuChoice choice = ShowPopupMenuAtBottomRight(menu, m_hWnd, settings && settings->m_bFullScreen);
    // A negative command id runs nothing.
    if (choice.commandId >= 0)
        RunCommand(choice.commandId);
}

void CFileBrowserDlg::OnCommand(int code, int id, HWND control)
{
    if (id == IDC_FB_UP && code == BN_CLICKED)
    {
        GoUp();
        return;
    }
    if (id == IDC_FB_PATH && code == CBN_SELCHANGE)
    {
        // The index of the entry is its depth, so the loop looks for the backslash that ends that
        // level. In "\Docs\Mail\", level 1 finds index 5 and keeps "\Docs\"; level 0 keeps just
        // "\". A level of -1, meaning no selection, changes nothing.
        int level = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_FB_PATH, CB_GETCURSEL, 0, 0));
        std::wstring folder = m_szFolder;
        size_t cut = 0;
        for (int i = 0; i <= level && cut != std::wstring::npos; ++i)
            cut = i == 0 ? 0 : folder.find(L'\\', cut + 1);
        if (level >= 0 && cut != std::wstring::npos)
        {
            CopyPath(m_szFolder, folder.substr(0, cut + 1));
            FillList();
            FillPathList();
            m_bNameFinal = true;
            if (m_nMode == EModeSave)
                SetLeftKey(true);
        }
        return;
    }
    if (id == IDC_FB_FILTER && code == CBN_SELCHANGE)
    {
        HWND filters = GetDlgItem(IDC_FB_FILTER);
        int index = static_cast<int>(SendMessageW(filters, CB_GETCURSEL, 0, 0));
        // As in OnInitDialog, the length is checked because CB_GETLBTEXT cannot be told the buffer
        // size. The list is refilled at once, as the pattern takes part in the search.
        if (index >= 0 && SendMessageW(filters, CB_GETLBTEXTLEN, index, 0) < ZAV_FB_PATH_CHARS)
        {
            SendMessageW(filters, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(m_szFilter));
            FillList();
        }
        return;
    }
    if (id == IDOK)
    {
        // Enter (and the title bar's Done) does what the left key does: an OK without a
        // path would tell the caller a file was chosen.
        OnLeftKey();
        return;
    }
    CZavWMUI_BigDlg::OnCommand(code, id, control);
}

void CFileBrowserDlg::OnNotify(HWND /*from*/, int id, int code, NMHDR* header)
{
    if (id != IDC_FB_LIST || m_bFilling)
        return;
    if (code == static_cast<int>(LVN_ITEMCHANGED))
    {
        NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(header);
        // The list also reports changes of text, image and focus. Comparing the old and new state
        // lets through only the messages in which the selected bit flipped.
        if ((change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
            OnSelectionChanged();
    }
    else if (code == static_cast<int>(LVN_ITEMACTIVATE))
    {
        // The selection is read again first, so that OnLeftKey acts on the activated row.
        // Activating a folder enters it in both modes; activating a file finishes the dialog, in
        // save mode with that file's name.
        OnSelectionChanged();
        OnLeftKey();
    }
}

int CFileBrowserDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    if (key == ESoftKeyLeft)
        caption = ProgramText(m_bLeftIsSave ? kTextSave : kTextOpen);
    else
        caption = ProgramText(kTextMenu);
    return 1;
}

void CFileBrowserDlg::OnSoftKey(TSoftKey key)
{
    if (key == ESoftKeyLeft)
        OnLeftKey();
    else
        ShowMenu();
}

void CFileBrowserDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    // A plain move leaves the layout valid.
    if (pos && !(pos->flags & SWP_NOSIZE))
        Layout();
}

void CFileBrowserDlg::Layout()
{
    HWND path = GetDlgItem(IDC_FB_PATH), up = GetDlgItem(IDC_FB_UP), view = GetDlgItem(IDC_FB_LIST);
    HWND name = GetDlgItem(IDC_FB_NAME), filter = GetDlgItem(IDC_FB_FILTER);
    // A size message can arrive while the dialog is still being built, so nothing is placed until
    // all five controls exist.
    if (!path || !up || !view || !name || !filter)
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    // Gives a control's rectangle in the dialog's client coordinates. MapWindowPoints treats the
    // rectangle as two points, hence the count of 2.
    auto sizeOf = [this](HWND control) {
        RECT rc;
        GetWindowRect(control, &rc);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    };
    RECT rcPath = sizeOf(path), rcUp = sizeOf(up), rcName = sizeOf(name), rcFilter = sizeOf(filter);
    int gap = HIDPI_ScaleX(2);
    int width = client.right - client.left;
    int upWidth = rcUp.right - rcUp.left, upHeight = rcUp.bottom - rcUp.top;
    int top = rcPath.top;
    SetWindowPos(up, nullptr, width - gap - upWidth, rcUp.top, upWidth, upHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // A drop-down list's window height includes its list; only the width changes.
    SetWindowPos(path, nullptr, gap, top, width - 3 * gap - upWidth, rcPath.bottom - rcPath.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT field;
    SendMessageW(filter, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&field));
    int rowHeight = rcName.bottom - rcName.top;
    int filterWidth = rcFilter.right - rcFilter.left;
    // The name and filter row is tied to the bottom edge and the path row keeps its top, so the
    // list between them takes up any change in height.
    int rowTop = client.bottom - gap - rowHeight;
    // Three gaps are taken off: left edge, between the two fields, and right edge. With a width of
    // 240, a gap of 2 and a filter 60 wide, the name field gets 240 - 6 - 60 = 174.
    SetWindowPos(name, nullptr, gap, rowTop, width - 3 * gap - filterWidth, rowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(filter, nullptr, width - gap - filterWidth, rowTop, filterWidth, rcFilter.bottom - rcFilter.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The list starts below whichever reaches lower, the Up button or the path field. The button's
    // height stands in for the field's, because the field's window rectangle may include its
    // drop-down part.
    int listTop = (rcUp.bottom > rcPath.top + upHeight ? rcUp.bottom : rcPath.top + upHeight) + gap;
    SetWindowPos(view, nullptr, gap, listTop, width - 2 * gap, rowTop - gap - listTop, SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH CFileBrowserDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CFileBrowserDlg::GetTextColor()
{
    return GetDialogTextColor();
}
