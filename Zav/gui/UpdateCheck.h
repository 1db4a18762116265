// The daily check for a newer build: one HTTP GET to the update server on a thread of its
// own, at most once per local calendar day, announced in a notification bubble.
#pragma once
#include <windows.h>
#include "ZavString.h"

namespace Services { class CSettingsStore; }

// The program's own build number.
const unsigned int ZAV_BUILD_NUMBER = 2120;

// Where the server is: the settings "VerCheckHost" (string) and "VerCheckPort" (word)
// under the null GUID, else the build's defaults (port 80).
struct CUpdateServer
{
    CZavString m_strHost;
    unsigned short m_nPort;
};
CUpdateServer GetUpdateServer();

// How long one step of the request may take before it counts as failed, and how long the
// shut-down waits for a check before it leaves it behind (tests shorten them).
extern unsigned int g_nUpdateCheckTimeoutMs;
extern unsigned int g_nUpdateCheckStopWaitMs;

// A reply's build number: optional white space, decimal digits, optional white space and
// nothing else; 0 for any other reply (a sign, a letter, an empty or an overlong reply).
unsigned int ParseBuildNumber(const char* bytes, unsigned int size);

// The latest build the server names; 0 on any failure. The whole reply is read, however
// many pieces it comes in (at most 64 bytes are kept; a longer reply is not a number).
unsigned int QueryLatestBuild(const CUpdateServer& server);
unsigned int QueryLatestBuild();

// "VerCheckTime": the Unix time of the last successful check; 0 when missing or when no
// store is registered (the setter then does nothing).
unsigned int GetLastVersionCheckTime();
void SetLastVersionCheckTime(unsigned int time);

// True when last lies on an earlier local calendar day than now.
bool IsUpdateCheckDue(unsigned int last, unsigned int now);
bool IsUpdateCheckDue();

// How a newer build is announced (the main window: the new-version bubble); on the check's
// thread, with the context given to StartUpdateCheck.
typedef void (*ZavNewBuildAnnounce)(void* context, unsigned int build);

// Starts the check thread unless the previous one still runs. What the announcement uses
// must outlive the thread: StopUpdateCheck before it goes. False when no thread was started.
bool StartUpdateCheck(ZavNewBuildAnnounce announce, void* context);
// Cancels a running check (its connection is closed, it announces and stores nothing from
// now on) and waits a bounded time for its thread. Called before the settings store and
// the notification queue go.
void StopUpdateCheck();
bool IsUpdateCheckRunning();
