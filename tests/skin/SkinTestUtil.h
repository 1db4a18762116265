// Small helpers of the skin, folder and alert tests: real files under the test's own
// program folder and a message pump.
#pragma once
#include <windows.h>
#include <string>
#include "ZavFile.h"
#include "../common/TempFolder.h"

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

// A file of the build tree (ZAV_TEST_BUILD_DIR, a Unix path) as Wine sees it on drive Z:.
inline std::wstring BuildTreePath(const char* name)
{
    std::string unixPath = std::string(ZAV_TEST_BUILD_DIR) + "/" + name;
    std::wstring path = L"Z:";
    for (char c : unixPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

// A fresh folder under the program folder, removed again by the destructor.
class CTempFolder : public ZavTest::CTempFolder
{
public:
    explicit CTempFolder(const std::wstring& name) : ZavTest::CTempFolder(AppDir() + name) {}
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
