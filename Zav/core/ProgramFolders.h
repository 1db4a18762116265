// The program's folder layout, sorted folder listings, whole-file reads and small
// clipboard and control helpers that every window of the program uses.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "ZavFile.h"

// ---- The installation's folder and file names (constant texts) ----
const wchar_t* GetPathSeparator();
const wchar_t* GetAllFilesMask();
const wchar_t* GetSkinsFolderName();
const wchar_t* GetColorsFileName();
const wchar_t* GetSmiliesFolderName();
const wchar_t* GetSmiliesDefineFileName();
const wchar_t* GetAlertsFolderName();
const wchar_t* GetAlertsFileName();
const wchar_t* GetLangsFolderName();
const wchar_t* GetLangPrefix();
const wchar_t* GetProtosFolderName();

// Size of every path buffer handed to JoinPath.
const int ZAV_PATH_CHARS = MAX_PATH;

// Empties destination (ZAV_PATH_CHARS wide characters) and appends the pieces,
// the list ended by a null pointer. A result that would not fit is refused:
// destination is left empty and false is returned.
bool JoinPath(wchar_t* destination, ...);

// The names of the folder's sub-folders, sorted by code units. folder ends with
// the separator. "." and ".." are never listed.
void ListSubfolders(const wchar_t* folder, CZavArray<CZavString>& out);
// The names of every entry matching folder + mask (files and folders), sorted.
void ListFiles(const wchar_t* folder, CZavArray<CZavString>& out, const wchar_t* mask);
// True when a file or folder matches the path.
bool FileExists(const wchar_t* path);
// The whole file and one 0 byte after it; the caller frees it with delete[].
// Null when the file cannot be read or is empty. size (optional) gets the file size.
unsigned char* ReadWholeFile(const wchar_t* path, unsigned int* size = nullptr);

// ---- Clipboard ----
// length in characters, or -1 for the whole text.
void SetClipboardText(const wchar_t* text, int length);
bool IsClipboardTextAvailable();

// ---- Window and control wrappers ----
BOOL SetWndText(HWND hWnd, const CZavString& text);
void GetWndText(HWND hWnd, CZavString& out);
// The selected item's text; empty when nothing is selected.
void ComboGetSelText(HWND hWnd, CZavString& out);
// The first selected item, -1 when there is none.
int ListViewGetSelected(HWND hWnd);
