#include "ProgramFolders.h"
#include <commctrl.h>
#include <stdarg.h>
#include <wchar.h>
#include <algorithm>
#include <new>

const wchar_t* GetPathSeparator() { return L"\\"; }
const wchar_t* GetAllFilesMask() { return L"*"; }
const wchar_t* GetSkinsFolderName() { return L"Skins\\"; }
const wchar_t* GetColorsFileName() { return L"_colors.ini"; }
const wchar_t* GetSmiliesFolderName() { return L"Smilies\\"; }
const wchar_t* GetSmiliesDefineFileName() { return L"_define.ini"; }
const wchar_t* GetAlertsFolderName() { return L"Alerts\\"; }
const wchar_t* GetAlertsFileName() { return L"_alerts.ini"; }
const wchar_t* GetLangsFolderName() { return L"Langs\\"; }
const wchar_t* GetLangPrefix() { return L"Zav_"; }
const wchar_t* GetProtosFolderName() { return L"Protos\\"; }

bool JoinPath(wchar_t* destination, ...)
{
    destination[0] = 0;
    size_t used = 0;
    bool fits = true;
    va_list pieces;
    va_start(pieces, destination);
    for (const wchar_t* piece = va_arg(pieces, const wchar_t*); piece; piece = va_arg(pieces, const wchar_t*))
    {
        size_t n = wcslen(piece);
        // Names come from the settings file and the disk; never write past the buffer.
        if (used + n >= static_cast<size_t>(ZAV_PATH_CHARS))
        {
            fits = false;
            break;
        }
        wmemcpy(destination + used, piece, n);
        used += n;
    }
    va_end(pieces);
    destination[fits ? used : 0] = 0;
    return fits;
}

namespace
{
// Lists folder + pattern; directoriesOnly keeps entries with the directory attribute.
void ListSorted(const wchar_t* folder, const wchar_t* pattern, bool directoriesOnly, CZavArray<CZavString>& out)
{
    out.RemoveAll();
    CZavString search = CZavString(folder) + CZavString(pattern);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(search.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    CZavArray<CZavString> names;
    do
    {
        // The desktop reports "." and ".."; they must never become a pack or plug-in folder.
        if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0)
            continue;
        if (directoriesOnly && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        names.Add(CZavString(data.cFileName));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    if (names.GetCount() > 0)
        std::sort(names.GetData(), names.GetData() + names.GetCount());
    for (int i = 0; i < names.GetCount(); ++i)
        out.Add(names[i]);
}
}

void ListSubfolders(const wchar_t* folder, CZavArray<CZavString>& out)
{
    ListSorted(folder, GetAllFilesMask(), true, out);
}

void ListFiles(const wchar_t* folder, CZavArray<CZavString>& out, const wchar_t* mask)
{
    ListSorted(folder, mask, false, out);
}

bool FileExists(const wchar_t* path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

unsigned char* ReadWholeFile(const wchar_t* path, unsigned int* size)
{
    if (size)
        *size = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    unsigned char* buffer = nullptr;
    DWORD high = 0;
    DWORD length = GetFileSize(file, &high);
    if (length != INVALID_FILE_SIZE && length != 0 && high == 0 && length < 0x7FFFFFFF)
    {
        buffer = new (std::nothrow) unsigned char[length + 1];
        DWORD read = 0;
        if (buffer && ReadFile(file, buffer, length, &read, nullptr) && read == length)
        {
            buffer[length] = 0;
            if (size)
                *size = length;
        }
        else
        {
            delete[] buffer;
            buffer = nullptr;
        }
    }
    CloseHandle(file);
    return buffer;
}

void SetClipboardText(const wchar_t* text, int length)
{
    size_t count = length < 0 ? wcslen(text) : static_cast<size_t>(length);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (count + 1) * sizeof(wchar_t));
    if (!block)
        return;
    wchar_t* copy = static_cast<wchar_t*>(GlobalLock(block));
    if (!copy)
    {
        GlobalFree(block);
        return;
    }
    wmemcpy(copy, text, count);
    copy[count] = 0;
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr))
    {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, block))
        GlobalFree(block);
    CloseClipboard();
}

bool IsClipboardTextAvailable()
{
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

BOOL SetWndText(HWND hWnd, const CZavString& text)
{
    CZavString copy(text);
    return SetWindowTextW(hWnd, copy.c_str());
}

void GetWndText(HWND hWnd, CZavString& out)
{
    int length = GetWindowTextLengthW(hWnd);
    wchar_t* buffer = new (std::nothrow) wchar_t[length + 1];
    if (!buffer)
    {
        out = CZavString();
        return;
    }
    int got = GetWindowTextW(hWnd, buffer, length + 1);
    out = CZavString(buffer, got < 0 ? 0 : got);
    delete[] buffer;
}

void ComboGetSelText(HWND hWnd, CZavString& out)
{
    out = CZavString();
    LRESULT selected = SendMessageW(hWnd, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR)
        return;
    LRESULT length = SendMessageW(hWnd, CB_GETLBTEXTLEN, selected, 0);
    if (length == CB_ERR)
        return;
    wchar_t* buffer = new (std::nothrow) wchar_t[length + 1];
    if (!buffer)
        return;
    LRESULT got = SendMessageW(hWnd, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(buffer));
    if (got != CB_ERR)
        out = CZavString(buffer, static_cast<int>(got));
    delete[] buffer;
}

int ListViewGetSelected(HWND hWnd)
{
    int count = static_cast<int>(SendMessageW(hWnd, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        if (SendMessageW(hWnd, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED)
            return i;
    }
    return -1;
}
