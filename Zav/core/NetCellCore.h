// The device's Connection Manager (cellcore.dll), bound by ordinal on first use.
#pragma once
#include <windows.h>

namespace Services
{

// Records of the Connection Manager calls, laid out as the device has them.
struct CellConnectionRequest // 64 bytes
{
    DWORD size;
    DWORD params;
    DWORD flags;
    DWORD priority;
    BOOL exclusive;
    BOOL disabled;
    GUID destination;
    BYTE reserved[24];
};
static_assert(sizeof(CellConnectionRequest) == 64, "Connection Manager request record");

struct CellDestinationInfo // 276 bytes
{
    GUID guid;
    wchar_t description[128];
    DWORD unused;
};
static_assert(sizeof(CellDestinationInfo) == 276, "Connection Manager destination record");

struct CellProxyInfo // 1288 bytes
{
    DWORD type;
    DWORD unused;
    wchar_t server[256];
    wchar_t user[32];
    wchar_t password[32];
    BYTE rest[1288 - 648];
};
static_assert(sizeof(CellProxyInfo) == 1288, "Connection Manager proxy record");

enum : DWORD
{
    CELL_STATUS_CONNECTED = 0x10,
    CELL_STATUS_SUSPENDED = 0x11,
    CELL_STATUS_FAILED_BIT = 0x20,
    CELL_STATUS_WAITING_PATH = 0x25,
    CELL_STATUS_WAITING_RESOURCE = 0x26
};

// The bound entry points; every one is null when cellcore.dll or the export is missing.
struct CellCore
{
    HANDLE(WINAPI* ApiReadyEvent)();
    HRESULT(WINAPI* EnumDestinations)(int index, CellDestinationInfo* info);
    HRESULT(WINAPI* MapURL)(const wchar_t* url, GUID* destination, DWORD* index);
    HRESULT(WINAPI* EstablishConnection)(CellConnectionRequest* request, HANDLE* connection);
    HRESULT(WINAPI* ConnectionStatus)(HANDLE connection, DWORD* status);
    HRESULT(WINAPI* ProviderMessage)(HANDLE connection, const GUID* provider, DWORD* index, DWORD message1,
                                     DWORD message2, BYTE* parameters, ULONG size);
    HRESULT(WINAPI* ReleaseConnection)(HANDLE connection, LONG cache);
};

// Loads cellcore.dll once per process.
const CellCore& GetCellCore();

} // namespace Services
