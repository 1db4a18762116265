// Small helpers of the skin, folder and alert tests: real files under the test's own
// program folder and a message pump.
#pragma once
#include <windows.h>
#include <string>
#include "ZavFile.h"

namespace SkinTest
{

inline std::wstring AppDir()
{
    CZavString dir = GetAppDir();
    return std::wstring(dir.c_str());
}

inline void WriteBytes(const std::wstring& path, const void* data, size_t size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    if (size)
        WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
}

inline void WriteText(const std::wstring& path, const std::string& text)
{
    WriteBytes(path, text.data(), text.size());
}

inline void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// A fresh folder under the program folder, removed again by the destructor.
class CTempFolder
{
public:
    explicit CTempFolder(const std::wstring& name) : m_path(AppDir() + name)
    {
        RemoveTree(m_path);
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~CTempFolder() { RemoveTree(m_path); }
    const std::wstring& Path() const { return m_path; }
    std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

// Dispatches this thread's messages for the given time.
inline void PumpFor(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Dispatches messages until done() holds or the time runs out; true when it held.
template <class F>
bool PumpUntil(F done, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    while (!done())
    {
        if (GetTickCount() - start >= milliseconds)
            return false;
        PumpFor(5);
    }
    return true;
}

} // namespace SkinTest
