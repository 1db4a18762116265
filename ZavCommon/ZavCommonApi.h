// Export/import macro of the shared library ZavCommon.
#pragma once

#ifdef ZAVCOMMON_BUILD
#define ZAVCOMMON_API __declspec(dllexport)
#else
#define ZAVCOMMON_API __declspec(dllimport)
#endif

// The single diagnostic line of the system, written to the debugger output.
ZAVCOMMON_API void ZavDebugError(const char* file, int line);
#define ZAV_ERROR() ZavDebugError(__FILE__, __LINE__)
