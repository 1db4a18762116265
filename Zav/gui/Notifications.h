// Notification bubbles: the queue of notices (messages, contacts signing on and off, warnings,
// a new build), the worker that shows them one at a time in the shell's bubble, and the
// builders of the bubbles' HTML.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "ZavSync.h"
#include "TreeMap.h"
#include "ShellNotify.h"

namespace MUI { class CZavWMMUI_Controller; }
namespace Services { class CServicesManager; }
class CZavThread;

// ---- What the bubbles read of the smiley pack ----

// One smiley: its image file and its text codes, in the pack's order.
class CBubbleSmiley
{
public:
    CZavString m_strPath;
    CZavArray<CZavString> m_codes;
};

// Where the bubbles get their smilies from (the program's smiley pack).
class MBubbleSmileySource
{
public:
    // Fills the pack's smileys in pack order; false while the pack is still loading or when
    // there is none (then a bubble shows no smilies).
    virtual bool GetBubbleSmilies(CZavArray<CBubbleSmiley>& out) = 0;

protected:
    ~MBubbleSmileySource() {}
};

// The bubble shows no more smiley images than this per message.
const int ZAV_BUBBLE_MAX_SMILIES = 5;

// Plain text made safe for the bubble's markup: & < > and " become character references.
CZavString EscapeBubbleText(const CZavString& text);
// A message's text as bubble markup: escaped, each CR LF a "<br>", and up to five smiley
// codes (matched against the escaped text) replaced by image tags of the smileys' files.
// smilies may be null (no smilies).
CZavString FormatBubbleText(const CZavString& text, const CZavArray<CBubbleSmiley>* smilies);

// ---- The queue ----

// One queued notice. Owned by the manager's queue or by its worker while shown.
class CNotification
{
public:
    enum { KIND_WARNING = 0, KIND_STATUS = 1, KIND_MESSAGE = 2, KIND_MESSAGE_TIMED_OUT = 3 };

    CNotification() : m_nTag(0), m_nKind(0), m_nContact(0), m_nIcon(0), m_nBand(0) {}
    unsigned int m_nTag;         // the message id of a message notice, else 0
    unsigned int m_nKind;
    unsigned int m_nContact;     // the contact of status and message notices, else 0
    unsigned int m_nIcon;        // skin image index of the bubble's icon
    CZavString m_strTitle;
    CZavString m_strHtml;
    // The queue's band it sits in (0 warnings and the new build, 1 status, 2 messages,
    // 3 unanswered messages): the new build's notice is of kind 1 in band 0.
    unsigned int m_nBand;
};

// The tap callback: the message notice's tag, and whether "Open" (true) or "Hide" was tapped.
typedef void (*ZavBubbleTapCallback)(unsigned int tag, bool open);

// The worker's timings, named so tests can shorten them.
extern unsigned int g_nBubbleWarningMs;   // how long a warning waits for "OK" (7000)
extern unsigned int g_nBubbleRoundMs;     // one round of a status or message bubble (500)
extern unsigned int g_nBubbleRounds;      // rounds before a message goes to the tray (14)
extern unsigned int g_nBubblePauseMs;     // the pause after a bubble is removed (500)

class CNotificationManager
{
public:
    // Removes a bubble an earlier run left, makes the hidden target window on this thread
    // (the GUI thread: the tap callback runs on it) and starts the worker.
    // bus: where the contact list and the protocols manager are found (the program's when null).
    explicit CNotificationManager(Services::CServicesManager* bus = nullptr);
    // Stops and joins the worker first, then frees the queue, the shown notice and the icons.
    ~CNotificationManager();

    void ShowMessage(unsigned int tag, unsigned int icon, unsigned int contact, const CZavString& text);
    void ShowContactOnline(unsigned int contact);
    void ShowContactOffline(unsigned int contact);
    void ShowNewVersion(int build);
    void ShowWarning(const CZavString& text);
    // Drops the contact's queued notices and ends the shown one when it is the contact's.
    void RemoveForContact(unsigned int contact);

    // Set by the main window; null until then ("Open" and "Hide" only end the display).
    void SetTapCallback(ZavBubbleTapCallback callback);
    // The texts; null (the default) uses the program's (ProgramText).
    void SetTextSource(MUI::CZavWMMUI_Controller* texts);
    // Where the smilies come from; null (the default) reads the program's current smiley pack.
    void SetSmileySource(MBubbleSmileySource* smilies);
    // The program's main window, for "Dont show if active"; null when there is none.
    void SetMainWindow(HWND window);

    // "<center><B>[ alias ]</B></center>..." of a status notice.
    CZavString BuildStatusHtml(unsigned int contact, bool online);

    HWND GetTargetWindow() const { return m_hTarget; }
    // The queue as (kind, contact) pairs, front first; and the notice being shown (kind, or -1).
    void GetQueueForTest(CZavArray<unsigned int>& kinds, CZavArray<unsigned int>& contacts);
    int GetCurrentKindForTest();

    // How the aggregate own status is read; null (the default) asks the protocols manager.
    typedef bool (*OwnStatusQuery)(unsigned int* status);
    static void SetOwnStatusQuery(OwnStatusQuery query);

private:
    CNotificationManager(const CNotificationManager&) = delete;
    CNotificationManager& operator=(const CNotificationManager&) = delete;

    static unsigned int WorkerProc(void* self);
    static LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(unsigned int command);
    void Run();
    void Show(CNotification* record);
    // Queue operations; m_lock must be held.
    void InsertLocked(CNotification* record, unsigned int band, bool atBandStart);
    CNotification* TakeFirstLocked();
    void RemoveAtLocked(int index);
    int BandStartLocked(unsigned int band) const;

    void Enqueue(CNotification* record, unsigned int band);
    void AddBubble(CNotification* record, bool trayOnly, bool popUp, bool critical);
    void RemoveBubble();
    void Pause();
    // Stops the LED, takes a shown bubble down and pauses; false once a stop is requested.
    bool EndShow(bool led, bool shown);
    void BlinkTray(CNotification* record, bool blank);
    HICON IconFor(int index);
    CZavString Text(int id);
    bool OwnStatusIsBusy();
    bool Stopping() const { return m_bStop != 0; }
    // Waits on the answer event; true when it was set.
    bool WaitAnswer(unsigned int ms);
    void ClearCurrent();

    // Guards the queue, the band counts and the current notice. Taken alone; never held
    // across a platform call or the tap callback.
    CZavCriticalSection m_lock;
    CZavArray<CNotification*> m_queue;
    unsigned int m_bandCount[4];   // records per band; a band starts after the earlier ones
    CNotification* m_pCurrent;
    // Guards the icon map (the worker makes icons, the destructor destroys them).
    struct IconEntry
    {
        int index;
        HICON icon;
        static int Compare(const IconEntry& a, const IconEntry& b) { return a.index < b.index ? -1 : a.index > b.index; }
    };
    CZavCriticalSection m_iconLock;
    CTreeMap<IconEntry, IconEntry> m_icons;
    Services::CServicesManager* m_pBus;
    CZavThread* m_pWorker;
    HANDLE m_hWake;                // auto-reset: set by every producer
    HANDLE m_hAnswer;              // auto-reset: the user answered or the messages were seen
    volatile LONG m_bStop;         // set once by the destructor; the worker checks it after every wait
    HWND m_hTarget;
    HWND m_hMainWindow;
    HDESK m_hDesktop;              // the creating (GUI) thread's
    CZavString m_strProgramPath;
    ZavBubbleTapCallback m_pTapCallback;
    MUI::CZavWMMUI_Controller* m_pTexts;
    MBubbleSmileySource* m_pSmilies;
};

// The bubbles' class id (GUID_Notifications as the shell takes it) and notice id.
CLSID GetBubbleClassId();
const DWORD ZAV_BUBBLE_ID = 1001;
// The soft keys' commands.
const unsigned int ZAV_BUBBLE_CMD_OPEN = 1125;
const unsigned int ZAV_BUBBLE_CMD_HIDE = 1126;
const unsigned int ZAV_BUBBLE_CMD_OK = 1127;
