/*
 * Shows the program's notices one at a time as a shell notification bubble, driven by a worker
 * thread. Producers build a complete record, insert it under m_lock into the band for its urgency
 * and set m_hWake; the worker takes the first record, makes it m_pCurrent and stays with it until
 * an answer, a timeout or a stop. Soft key presses reach a hidden window, which sets m_hAnswer and
 * passes Open and Hide on to the tap callback. A message that nobody answered returns to the last
 * band as a tray reminder, which gives way to newer notices and then comes back.
 */
#include "Notifications.h"
#include "Alerts.h"
#include "BubbleSmilies.h"
#include "ProgramTexts.h"
#include "CoreServices.h"
#include "ContactListData.h"
#include "GlobalSettings.h"
#include "ProtocolsManager.h"
#include "ServiceGuids.h"
#include "SkinIcons.h"
#include "ZavFile.h"
#include "CeCompat.h"
#include "ZavWMMUI_Controller.h"
#include "HIDPI.h"
#include <string>
#include <vector>

#include <string.h>

// Copies the bytes of the service's own GUID, since CLSID and ZAV_GUID are separate types; the
// assertion stops the build if their sizes ever differ.
CLSID GetBubbleClassId()
{
    static_assert(sizeof(CLSID) == sizeof(ZAV_GUID), "a GUID is a GUID");
    CLSID id;
    memcpy(&id, &GUID_Notifications, sizeof(id));
    return id;
}

// A warning waits 7000 ms in one go. The other kinds wait in rounds so the icon can blink between
// them: 14 rounds of 500 ms make the same 7 seconds.
unsigned int g_nBubbleWarningMs = 7000;
unsigned int g_nBubbleRoundMs = 500;
unsigned int g_nBubbleRounds = 14;
unsigned int g_nBubblePauseMs = 500;

namespace
{

// Together with ZAV_BUBBLE_ID this identifies the bubble to the shell. One pair is used
// throughout, so there is one bubble at a time, and an old one must be removed before the next is
// added.
const CLSID kClassId = GetBubbleClassId();
const wchar_t kTargetClass[] = L"Notifications Target Window";
const unsigned int kPriorityInform = 433;
// The key press leaves the bubble standing; the worker takes it down once it has seen the answer.
const unsigned int kSoftKeyStayOpen = 2;
const unsigned int kIconInfo = 57;       // zav_misc_info.png
const unsigned int kIconWarning = 61;    // zav_misc_warning.png

// When set, this replaces the protocols manager as the source of the own status in
// OwnStatusIsBusy.
CNotificationManager::OwnStatusQuery g_pStatusQuery = nullptr;

// Falls back to a private copy, loaded on first use, while no global settings object exists. The
// global one is looked up anew on each call, so it takes over as soon as it is there.
const CGlobalSettings& Settings()
{
    if (CGlobalSettings* settings = GetGlobalSettings())
        return *settings;
    static CGlobalSettings s_defaults;
    static bool s_loaded = false;
    if (!s_loaded)
    {
        s_defaults.Load(nullptr);
        s_loaded = true;
    }
    return s_defaults;
}

// May be null when the service is not registered, so callers test the result and go on with empty
// names.
Services::CContactListData* ContactList(Services::CServicesManager* bus)
{
    return static_cast<Services::CContactListData*>(bus->GetService(GUID_ContactList));
}

Services::CProtocolsManager* ProtocolsOf(Services::CServicesManager* bus)
{
    return static_cast<Services::CProtocolsManager*>(bus->GetService(GUID_ProtocolsManager));
}

// Both types are 16 bits wide on Windows, which makes the cast of the characters work. Null data
// must be caught first, because std::wstring may not be built from a null pointer.
std::wstring Wide(const CZavString& s)
{
    const unsigned short* data = s.Data();
    return data ? std::wstring(reinterpret_cast<const wchar_t*>(data), s.GetLength()) : std::wstring();
}

CZavString Zav(const std::wstring& s)
{
    return CZavString(s.c_str(), static_cast<int>(s.size()));
}

// Null means the character goes in as it is. The apostrophe is not escaped, so attributes built
// from escaped text must be written in double quotes, as the image tag is.
const wchar_t* Entity(wchar_t c)
{
    switch (c)
    {
    case L'&':
        return L"&amp;";
    case L'<':
        return L"&lt;";
    case L'>':
        return L"&gt;";
    case L'"':
        return L"&quot;";
    default:
        return nullptr;
    }
}

// A stretch of the markup that a smiley may not cut: an inserted "<br>" or image tag (no
// match may touch it), or a character reference of the escaping (a match may take it whole).
struct Span
{
    size_t start, length;
    bool entity;
};

// Spans are recorded as offsets into the output, taken before the piece is appended. With line
// breaks on, "a\r\nb" becomes "a<br>b" with a span at 1 of length 4; a lone \r or \n passes
// through unchanged.
std::wstring Escape(const std::wstring& text, std::vector<Span>* spans, bool lineBreaks)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (lineBreaks && text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
        {
            if (spans)
                spans->push_back({out.size(), 4, false});
            out += L"<br>";
            ++i;
            continue;
        }
        if (const wchar_t* entity = Entity(text[i]))
        {
            if (spans)
                spans->push_back({out.size(), wcslen(entity), true});
            out += entity;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The span a match at [at, at + length) must not be made over, or null.
const Span* Blocking(const std::vector<Span>& spans, size_t at, size_t length)
{
    // Ranges are half open, so a match that merely touches a span at either end does not overlap
    // it.
    size_t end = at + length;
    for (const Span& s : spans)
    {
        size_t sEnd = s.start + s.length;
        if (end <= s.start || at >= sEnd)
            continue;
        // A character reference blocks a match that cuts it. For the text "<)", escaped to
        // "&lt;)", the code ";)" matches at 3 to 5, which starts inside the reference at 0 to 4
        // and is refused; a code "<)" takes the reference whole and is allowed.
        if (!s.entity)
            return &s;
        // A character reference may be part of a code, but not be cut by it.
        if ((at > s.start && at < sEnd) || (end > s.start && end < sEnd))
            return &s;
    }
    return nullptr;
}

} // namespace

// Meant for names put inside other markup: line breaks are left as they are.
CZavString EscapeBubbleText(const CZavString& text)
{
    return Zav(Escape(Wide(text), nullptr, false));
}

// Escapes the text first and then swaps smiley codes for image tags, in the order of the pack. The
// limit counts images over the whole text, so codes late in the pack may stay as text. A null pack
// leaves just the escaped text.
CZavString FormatBubbleText(const CZavString& text, const CZavArray<CBubbleSmiley>* smilies)
{
    std::vector<Span> spans;
    std::wstring out = Escape(Wide(text), &spans, true);
    int made = 0;
    for (int s = 0; smilies && s < smilies->GetCount() && made < ZAV_BUBBLE_MAX_SMILIES; ++s)
    {
        const CBubbleSmiley& smiley = (*smilies)[s];
        std::wstring tag = L"<img src=\"file:\\\\" + Escape(Wide(smiley.m_strPath), nullptr, false) +
                           L"\" style=\"vertical-align:middle\" border=\"0\" />";
        for (int c = 0; c < smiley.m_codes.GetCount() && made < ZAV_BUBBLE_MAX_SMILIES; ++c)
        {
            // The text is escaped, so the code is looked for in its escaped form.
            std::wstring code = Escape(Wide(smiley.m_codes[c]), nullptr, false);
            // An empty code would match at every position and use up the whole limit.
            if (code.empty())
                continue;
            size_t from = 0;
            while (made < ZAV_BUBBLE_MAX_SMILIES)
            {
                size_t at = out.find(code, from);
                if (at == std::wstring::npos)
                    break;
                if (const Span* block = Blocking(spans, at, code.size()))
                {
                    // The search goes on behind the blocking span, since a match that starts
                    // inside it would be refused as well.
                    from = block->start + block->length;
                    if (from <= at)
                        from = at + 1;
                    continue;
                }
                // Replacing changes the length of the text, so the spans are rebuilt: those the
                // code swallowed go, those behind it shift. With a 2 character code and an 80
                // character tag, a span at 10 behind a match at 4 moves to 88.
                out.replace(at, code.size(), tag);
                std::vector<Span> kept;
                for (const Span& sp : spans)
                {
                    if (sp.start >= at && sp.start + sp.length <= at + code.size())
                        continue;  // a reference the code took with it
                    Span moved = sp;
                    if (sp.start >= at + code.size())
                        moved.start += tag.size() - code.size();
                    kept.push_back(moved);
                }
                // The new tag becomes a span that no match may touch. Without it a later code such
                // as ":m" would be found inside "vertical-align:middle" and break the tag.
                kept.push_back({at, tag.size(), false});
                spans.swap(kept);
                from = at + tag.size();
                ++made;
            }
        }
    }
    return Zav(out);
}

// ---- CNotificationManager ----

void CNotificationManager::SetOwnStatusQuery(OwnStatusQuery query)
{
    g_pStatusQuery = query;
}

// The events and the window come before the worker, which uses them as soon as it runs. The window
// belongs to the constructing thread, so that thread must pump messages for soft key presses to
// arrive.
CNotificationManager::CNotificationManager(Services::CServicesManager* bus)
    : m_queue(10), m_pCurrent(nullptr), m_pBus(bus ? bus : &g_ServicesManager), m_pWorker(nullptr), m_hWake(nullptr), m_hAnswer(nullptr), m_bStop(0),
      m_hTarget(nullptr), m_hMainWindow(nullptr), m_hDesktop(nullptr), m_pTapCallback(nullptr), m_pTexts(nullptr), m_pSmilies(nullptr)
{
    for (unsigned int& n : m_bandCount)
        n = 0;
    // A bubble an earlier run left on the screen.
    SHNotificationRemove(&kClassId, ZAV_BUBBLE_ID);
    m_strProgramPath = GetAppDir() + CZavString(L"Zav.exe");
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    // The window class outlives the manager, so a second manager in the same process finds it
    // registered and skips this.
    if (!GetClassInfoW(instance, kTargetClass, &wc))
    {
        wc.lpfnWndProc = TargetProc;
        wc.hInstance = instance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
        wc.lpszClassName = kTargetClass;
        RegisterClassW(&wc);
    }
    // Passing this lets TargetProc find the manager; the window is created without WS_VISIBLE and
    // just receives commands.
    m_hTarget = CreateWindowExW(0, kTargetClass, L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, instance, this);
    // Both events reset themselves when a wait takes them, and several sets before a wait count as
    // one. The worker therefore empties the queue on each wake instead of taking one record per
    // signal.
    m_hWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hAnswer = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hDesktop = GetThreadDesktop(GetCurrentThreadId());
    m_pWorker = new CZavThread(L"Notifications", WorkerProc, this);
    m_pWorker->Resume();
}

CNotificationManager::~CNotificationManager()
{
    // The worker ends at its next wait; it is never killed, so it cannot leave the lock held.
    InterlockedExchange(&m_bStop, 1);
    // The worker may be waiting on either event, in Run or Pause on this one and in WaitAnswer on
    // the other, so both are set. The stop flag goes first because the worker tests it after
    // waking.
    SetEvent(m_hWake);
    SetEvent(m_hAnswer);
    m_pWorker->WaitTermination(INFINITE);
    delete m_pWorker;
    m_pWorker = nullptr;
    CloseHandle(m_hWake);
    CloseHandle(m_hAnswer);
    // Windows lets just the creating thread destroy a window, so the manager has to be destroyed
    // on the thread that constructed it.
    if (m_hTarget)
        DestroyWindow(m_hTarget);
    // The worker has ended by now, so the records left in the queue belong to the destructor
    // alone.
    for (int i = 0; i < m_queue.GetCount(); ++i)
        delete m_queue[i];
    m_queue.RemoveAll();
    if (m_pCurrent)
    {
        SHNotificationRemove(&kClassId, ZAV_BUBBLE_ID);
        delete m_pCurrent;
        m_pCurrent = nullptr;
    }
    // IconFor also caches the null of a failed icon creation, hence the test before DestroyIcon.
    CZavLock guard(m_iconLock);
    CTreeMap<IconEntry, IconEntry>::Iterator it(m_icons);
    for (IconEntry* e = it.First(0); e; e = it.Next(1))
        if (e->icon)
            DestroyIcon(e->icon);
    m_icons.Clear();
}

// The callback runs on the thread of the target window, from OnCommand, and outside m_lock.
void CNotificationManager::SetTapCallback(ZavBubbleTapCallback callback)
{
    m_pTapCallback = callback;
}

void CNotificationManager::SetTextSource(MUI::CZavWMMUI_Controller* texts)
{
    m_pTexts = texts;
}

void CNotificationManager::SetSmileySource(MBubbleSmileySource* smilies)
{
    m_pSmilies = smilies;
}

void CNotificationManager::SetMainWindow(HWND window)
{
    m_hMainWindow = window;
}

// With a text source set, the built-in text is put in the string first and the source is then
// given that same string to write over.
CZavString CNotificationManager::Text(int id)
{
    if (!m_pTexts)
        return ProgramText(id);
    CZavString text;
    ZavBuiltInText(id, text);
    m_pTexts->GetString(id, text);
    return text;
}

// ---- Producers ----

int CNotificationManager::BandStartLocked(unsigned int band) const
{
    // The queue is one array holding the bands one after another: 0 for warnings and new builds, 1
    // for contact status, 2 for messages, 3 for timed-out messages. With counts 1, 0, 2, 1, band 2
    // starts at index 1 and band 3 at 3. The caller holds m_lock.
    int start = 0;
    for (unsigned int b = 0; b < band; ++b)
        start += static_cast<int>(m_bandCount[b]);
    return start;
}

// Takes ownership of the record and frees it if the insertion fails, so the caller must not touch
// it afterwards. The band is stored in the record so that removal can lower the right count.
void CNotificationManager::InsertLocked(CNotification* record, unsigned int band, bool atBandStart)
{
    int at = BandStartLocked(band) + (atBandStart ? 0 : static_cast<int>(m_bandCount[band]));
    record->m_nBand = band;
    if (m_queue.InsertAt(at, record) < 0)
    {
        delete record;
        return;
    }
    ++m_bandCount[band];
}

// The count is lowered first because the band is read from the record while it is still in the
// array. The record itself is not freed; it passes to the caller.
void CNotificationManager::RemoveAtLocked(int index)
{
    --m_bandCount[m_queue[index]->m_nBand];
    m_queue.RemoveAt(index);
}

// Index 0 is the oldest record of the lowest band in use, unless one was put back at its band's
// start. Ownership passes to the caller.
CNotification* CNotificationManager::TakeFirstLocked()
{
    if (m_queue.GetCount() == 0)
        return nullptr;
    CNotification* record = m_queue[0];
    RemoveAtLocked(0);
    return record;
}

// The record must be complete before this call: once the lock is released, the worker may show and
// free it.
void CNotificationManager::Enqueue(CNotification* record, unsigned int band)
{
    CZavLock guard(m_lock);
    InsertLocked(record, band, false);
    SetEvent(m_hWake);
}

// The tag comes back through the tap callback, while the contact is what RemoveForContact searches
// by. The text is formatted here on the caller's thread, so the worker gets finished markup.
void CNotificationManager::ShowMessage(unsigned int tag, unsigned int icon, unsigned int contact, const CZavString& text)
{
    CNotification* record = new CNotification();
    record->m_nTag = tag;
    record->m_nKind = CNotification::KIND_MESSAGE;
    record->m_nContact = contact;
    record->m_nIcon = icon;
    if (Services::CContactListData* list = ContactList(m_pBus))
        list->GetItemString(contact, CZavString(L"CL Alias"), record->m_strTitle);
    // Without a smiley source set from outside, one shared source made on first use serves later
    // messages too.
    static CPackBubbleSmilies s_currentPack;
    MBubbleSmileySource* source = m_pSmilies ? m_pSmilies : &s_currentPack;
    CZavArray<CBubbleSmiley> smilies;
    bool haveSmilies = source->GetBubbleSmilies(smilies);
    record->m_strHtml = FormatBubbleText(text, haveSmilies ? &smilies : nullptr);
    Enqueue(record, 2);
}

// The settings decide at the moment of the event: a notice that is switched off is not queued, and
// switching it on later does not bring it back.
void CNotificationManager::ShowContactOnline(unsigned int contact)
{
    const CGlobalSettings& settings = Settings();
    if (settings.m_bTurnOffEvents || !settings.m_bNotifySignOn)
        return;
    CNotification* record = new CNotification();
    record->m_nKind = CNotification::KIND_STATUS;
    record->m_nContact = contact;
    record->m_nIcon = kIconInfo;
    record->m_strTitle = Text(211);
    record->m_strHtml = BuildStatusHtml(contact, true);
    Enqueue(record, 1);
}

void CNotificationManager::ShowContactOffline(unsigned int contact)
{
    const CGlobalSettings& settings = Settings();
    if (settings.m_bTurnOffEvents || !settings.m_bNotifySignOff)
        return;
    CNotification* record = new CNotification();
    record->m_nKind = CNotification::KIND_STATUS;
    record->m_nContact = contact;
    record->m_nIcon = kIconInfo;
    record->m_strTitle = Text(211);
    record->m_strHtml = BuildStatusHtml(contact, false);
    Enqueue(record, 1);
}

void CNotificationManager::ShowNewVersion(int build)
{
    // Sixteen characters are enough for the longest int, which takes 11 with its sign, plus the
    // terminator.
    wchar_t number[16];
    wsprintfW(number, L"%d", build);
    CNotification* record = new CNotification();
    record->m_nKind = CNotification::KIND_STATUS;
    record->m_nIcon = kIconInfo;
    record->m_strTitle = Text(213);
    // The two texts around the number go in unescaped, so any markup they hold takes effect.
    record->m_strHtml = Text(209) + CZavString(number) + Text(210);
    Enqueue(record, 0);
}

void CNotificationManager::ShowWarning(const CZavString& text)
{
    CNotification* record = new CNotification();
    record->m_nKind = CNotification::KIND_WARNING;
    record->m_nIcon = kIconWarning;
    record->m_strTitle = Text(212);
    // Warnings carry servers' and peers' texts: shown as text, never as markup.
    record->m_strHtml = FormatBubbleText(text, nullptr);
    Enqueue(record, 0);
}

// Drops the contact's waiting records of whatever kind, status notices included. The walk runs
// backwards so that removals do not shift records not yet visited.
void CNotificationManager::RemoveForContact(unsigned int contact)
{
    CZavLock guard(m_lock);
    for (int i = m_queue.GetCount() - 1; i >= 0; --i)
    {
        if (m_queue[i]->m_nContact != contact)
            continue;
        CNotification* record = m_queue[i];
        RemoveAtLocked(i);
        delete record;
    }
    // The current record is in the worker's hands and cannot be freed here. Signalling an answer
    // makes the worker take the bubble down and free the record itself.
    if (m_pCurrent && m_pCurrent->m_nContact == contact)
        SetEvent(m_hAnswer);
}

// The alias and the account's names are escaped because they are free text placed inside markup. A
// missing service leaves its names blank and the notice is still built.
CZavString CNotificationManager::BuildStatusHtml(unsigned int contact, bool online)
{
    CZavString alias, protocolName, accountName;
    if (Services::CContactListData* list = ContactList(m_pBus))
    {
        list->GetItemString(contact, CZavString(L"CL Alias"), alias);
        unsigned int account = list->GetItemAccount(contact);
        if (Services::CProtocolsManager* manager = ProtocolsOf(m_pBus))
        {
            protocolName = manager->GetAccountProtocol(account).m_sDisplayName;
            accountName = manager->GetAccountName(account, false);
        }
    }
    CZavString html = CZavString(L"<center><B>[ ") + EscapeBubbleText(alias) + CZavString(L" ]</B></center><center>");
    html += CZavString(online ? L"<font color=\"#000088\"><B>" : L"<font color=\"#880000\"><B>");
    html += Text(online ? 2 : 0);
    html += CZavString(L"</B></font></center><br><center>");
    html += EscapeBubbleText(protocolName) + CZavString(L" ") + EscapeBubbleText(accountName);
    html += CZavString(L"</center>");
    return html;
}

// ---- The target window ----

LRESULT CALLBACK CNotificationManager::TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive before WM_NCCREATE find no manager stored and get the default handling.
    if (message == WM_NCCREATE)
    {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    CNotificationManager* self = reinterpret_cast<CNotificationManager*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_COMMAND && self)
        self->OnCommand(LOWORD(wParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CNotificationManager::OnCommand(unsigned int command)
{
    if (command != ZAV_BUBBLE_CMD_OPEN && command != ZAV_BUBBLE_CMD_HIDE && command != ZAV_BUBBLE_CMD_OK)
        return;
    // The tag is read before the answer is given: the worker frees an answered record at once.
    bool current;
    unsigned int tag = 0;
    {
        CZavLock guard(m_lock);
        current = m_pCurrent != nullptr;
        if (current)
            tag = m_pCurrent->m_nTag;
    }
    // Set even when no record is current; such a leftover answer is cleared when Show begins its
    // next record.
    SetEvent(m_hAnswer);
    // OK just closes the bubble. The callback runs after the lock is released because it may come
    // back into RemoveForContact, which takes m_lock itself.
    if (command != ZAV_BUBBLE_CMD_OK && current && m_pTapCallback)
        m_pTapCallback(tag, command == ZAV_BUBBLE_CMD_OPEN);
}

// ---- The worker ----

unsigned int CNotificationManager::WorkerProc(void* self)
{
    CNotificationManager* manager = static_cast<CNotificationManager*>(self);
    // On the program's desktop, so the foreground check sees the program's windows.
    if (manager->m_hDesktop)
        SetThreadDesktop(manager->m_hDesktop);
    manager->Run();
    return 0;
}

void CNotificationManager::Run()
{
    for (;;)
    {
        WaitForSingleObject(m_hWake, INFINITE);
        if (Stopping())
            return;
        // One signal can stand for several records, and Show may put one back without signalling,
        // so records are taken until none is left.
        for (;;)
        {
            CNotification* record;
            {
                // Taking the record and making it current happen under one lock, so
                // RemoveForContact finds it in one place or the other. With an empty queue
                // m_pCurrent becomes null.
                CZavLock guard(m_lock);
                record = TakeFirstLocked();
                m_pCurrent = record;
            }
            if (!record)
                break;
            Show(record);
            if (Stopping())
                return;
        }
    }
}

// True does not have to mean a key press: RemoveForContact and the destructor set the same event,
// so callers also test Stopping.
bool CNotificationManager::WaitAnswer(unsigned int ms)
{
    return WaitForSingleObject(m_hAnswer, ms) == WAIT_OBJECT_0;
}

// Must come before the record is deleted, or OnCommand and RemoveForContact could read freed
// memory through m_pCurrent.
void CNotificationManager::ClearCurrent()
{
    CZavLock guard(m_lock);
    m_pCurrent = nullptr;
}

void CNotificationManager::RemoveBubble()
{
    SHNotificationRemove(&kClassId, ZAV_BUBBLE_ID);
}

// Using up the wake signal here loses nothing, because Run goes on taking records until the queue
// is empty.
void CNotificationManager::Pause()
{
    // A newly queued record ends the pause early.
    WaitForSingleObject(m_hWake, g_nBubblePauseMs);
}

// False means a stop was requested, and the caller must return with the record still current. The
// LED is turned off in that case too, since the destructor does not do it.
bool CNotificationManager::EndShow(bool led, bool shown)
{
    if (led)
        SetLedBlinking(false);
    if (Stopping())
        return false;
    if (shown)
    {
        RemoveBubble();
        Pause();
        if (Stopping())
            return false;
    }
    return true;
}

// Shows one record; on a stop request it returns with the record still current (the
// destructor removes the bubble and frees it).
void CNotificationManager::Show(CNotification* record)
{
    // An answer left over from the previous bubble, such as a second key press, would otherwise
    // end this one at its first wait.
    EventModify(m_hAnswer, EVENT_RESET);
    const CGlobalSettings& s = Settings();
    const bool turnOff = s.m_bTurnOffEvents != 0, dontBlink = s.m_bDontBlinkTray != 0, led = s.m_bUseLedBlinking != 0;
    switch (record->m_nKind)
    {
    case CNotification::KIND_WARNING:
    {
        // Warnings pop up as critical even when events are turned off, and neither blink nor use
        // the LED.
        AddBubble(record, false, true, true);
        WaitAnswer(g_nBubbleWarningMs);
        if (!EndShow(false, true))
            return;
        ClearCurrent();
        delete record;
        return;
    }
    case CNotification::KIND_STATUS:
    {
        AddBubble(record, false, true, false);
        for (unsigned int round = 0; round < g_nBubbleRounds; ++round)
        {
            bool answered = WaitAnswer(g_nBubbleRoundMs);
            if (Stopping())
                return;
            if (answered)
                break;
            // Even rounds show the blank icon and odd ones the picture, so the 14th round, number
            // 13, leaves the picture standing.
            if (!dontBlink)
                BlinkTray(record, round % 2 == 0);
        }
        RemoveBubble();
        Pause();
        if (Stopping())
            return;
        ClearCurrent();
        delete record;
        return;
    }
    case CNotification::KIND_MESSAGE:
    {
        // With events turned off there is no bubble, but the message still runs through its rounds
        // with the LED and is put back if nobody answers.
        if (!turnOff)
            AddBubble(record, false, false, false);
        if (led)
            SetLedBlinking(true);
        bool answered = false;
        for (unsigned int round = 0; round < g_nBubbleRounds; ++round)
        {
            answered = WaitAnswer(g_nBubbleRoundMs);
            if (answered || Stopping())
                break;
            if (!turnOff && !dontBlink)
                BlinkTray(record, round % 2 == 0);
        }
        if (!EndShow(led, !turnOff))
            return;
        // The lock covers clearing m_pCurrent and putting the record back, so RemoveForContact
        // cannot run in between and miss it.
        CZavLock guard(m_lock);
        m_pCurrent = nullptr;
        if (answered)
            delete record;
        else
        {
            // The new kind sends the record to the default branch next time, as a tray reminder at
            // the end of the last band.
            record->m_nKind = CNotification::KIND_MESSAGE_TIMED_OUT;
            InsertLocked(record, 3, false);
        }
        return;
    }
    default:
    {
        if (!turnOff)
            AddBubble(record, true, false, false);
        if (led)
            SetLedBlinking(true);
        bool answered = false, preempted = false;
        // No round limit here: the reminder stays until it is answered, a stop comes or a newer
        // notice wakes the worker. Other timed-out messages wait behind it meanwhile.
        for (unsigned int round = 0;; ++round)
        {
            answered = WaitAnswer(g_nBubbleRoundMs);
            if (answered || Stopping())
                break;
            // A wait of 0 just looks whether something new was queued. It uses up the signal,
            // which is harmless because Run takes the next record without waiting.
            if (WaitForSingleObject(m_hWake, 0) == WAIT_OBJECT_0)
            {
                preempted = true;
                break;
            }
            if (!turnOff && !dontBlink)
                BlinkTray(record, round % 2 == 0);
        }
        if (!EndShow(led, !turnOff))
            return;
        CZavLock guard(m_lock);
        m_pCurrent = nullptr;
        if (answered || !preempted)
            delete record;
        else
            InsertLocked(record, 3, true);  // behind the new notices, then shown again
        return;
    }
    }
}

// Account 0 asks for the global status. When the status cannot be read the answer is not busy, so
// the bubble is shown and not held back.
bool CNotificationManager::OwnStatusIsBusy()
{
    unsigned int status = 0;
    bool known;
    if (g_pStatusQuery)
        known = g_pStatusQuery(&status);
    else
    {
        Services::CProtocolsManager* manager = ProtocolsOf(m_pBus);
        known = manager && manager->GetStatus(0, &status) == 0;
    }
    return known && (status == 12 || status == 13);
}

// Decides first whether the bubble pops up or goes straight to the tray. Tray messages switched
// off, or trayOnly, send it to the tray; popUp skips the busy and active checks, which apply to
// messages shown for the first time.
void CNotificationManager::AddBubble(CNotification* record, bool trayOnly, bool popUp, bool critical)
{
    const CGlobalSettings& s = Settings();
    bool tray;
    if (!s.m_bShowTrayMessages || trayOnly)
        tray = true;
    else if (popUp)
        tray = false;
    else
    {
        bool suppressed = false;
        if (s.m_bDontShowIfOccupied)
        {
            suppressed = OwnStatusIsBusy();
        }
        if (s.m_bDontShowIfActive && m_hMainWindow)
        {
            // Climbing through the parents makes a dialog in front of the main window count as the
            // program being active too.
            for (HWND w = GetForegroundWindow(); w && !suppressed; w = GetParent(w))
                if (w == m_hMainWindow)
                    suppressed = true;
        }
        tray = suppressed;
        if (s.m_bWakeUp)
            critical = true;
    }
    SHNOTIFICATIONDATA data;
    ZeroMemory(&data, sizeof(data));
    data.cbStruct = sizeof(data);
    data.dwID = ZAV_BUBBLE_ID;
    data.npPriority = kPriorityInform;
    // The largest value keeps the shell from timing the bubble out early; the worker removes it by
    // its own clock.
    data.csDuration = static_cast<DWORD>(-1);
    data.hicon = IconFor(static_cast<int>(record->m_nIcon));
    data.grfFlags = SHNF_SILENT | (tray ? SHNF_STRAIGHTTOTRAY : 0) | (critical ? SHNF_CRITICAL : 0);
    data.clsid = kClassId;
    // The shell sends the soft keys' command ids to this window as WM_COMMAND, where TargetProc
    // picks them up.
    data.hwndSink = m_hTarget;
    data.pszHTML = record->m_strHtml.c_str();
    data.pszTitle = record->m_strTitle.c_str();
    data.lParam = 0;
    // The structure holds bare pointers into these strings, so they have to live until
    // SHNotificationAdd returns.
    CZavString ok = Text(228), open = Text(234), hide = Text(235), today(L"Zav");
    if (record->m_nKind == CNotification::KIND_WARNING || record->m_nKind == CNotification::KIND_STATUS)
    {
        data.rgskn[0].pszTitle = ok.c_str();
        data.rgskn[0].skc.wpCmd = ZAV_BUBBLE_CMD_OK;
        data.rgskn[0].skc.grfFlags = kSoftKeyStayOpen;
    }
    else
    {
        data.rgskn[0].pszTitle = open.c_str();
        data.rgskn[0].skc.wpCmd = ZAV_BUBBLE_CMD_OPEN;
        data.rgskn[0].skc.grfFlags = kSoftKeyStayOpen;
        data.rgskn[1].pszTitle = hide.c_str();
        data.rgskn[1].skc.wpCmd = ZAV_BUBBLE_CMD_HIDE;
        data.rgskn[1].skc.grfFlags = kSoftKeyStayOpen;
    }
    data.pszTodaySK = today.c_str();
    data.pszTodayExec = m_strProgramPath.c_str();
    SHNotificationAdd(&data);
}

// Reads the bubble's data back, swaps the icon and updates that part alone. If the bubble is no
// longer there the call fails and nothing is drawn.
void CNotificationManager::BlinkTray(CNotification* record, bool blank)
{
    SHNOTIFICATIONDATA data;
    ZeroMemory(&data, sizeof(data));
    if (SHNotificationGetData(&kClassId, ZAV_BUBBLE_ID, &data) != ERROR_SUCCESS)
        return;
    data.hicon = IconFor(blank ? -1 : static_cast<int>(record->m_nIcon));
    SHNotificationUpdate(SHNUM_ICON, &data);
    // SHNotificationGetData allocates these two strings for the caller; left unfreed, they would
    // leak with each blink.
    if (data.pszHTML)
        LocalFree(const_cast<wchar_t*>(data.pszHTML));
    if (data.pszTitle)
        LocalFree(const_cast<wchar_t*>(data.pszTitle));
}

// Icons are made once per index and kept until the destructor, so callers must not destroy what
// they get. Index -1 is the blank one used for blinking.
HICON CNotificationManager::IconFor(int index)
{
    CZavLock guard(m_iconLock);
    IconEntry key = {index, nullptr};
    if (IconEntry* found = m_icons.Find(key))
        return found->icon;
    int width = HIDPI_ScaleX(16), height = HIDPI_ScaleY(16);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP color = CreateCompatibleBitmap(screen, width, height);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, color);
    RECT rc = {0, 0, width, height};
    // Black serves as the transparent colour: what the image leaves black is masked out, including
    // black pixels of its own.
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (index != -1)
        if (CSkinIcons* icons = CSkinIcons::GetCurrent())
            icons->DrawImage(index, dc, 0, 0, width, height, true, static_cast<signed char>(-1));
    // The colours are read out before the mask is selected into the same device context, as the
    // context then no longer shows the picture.
    std::vector<COLORREF> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = GetPixel(dc, x, y) & 0xFFFFFF;
    SelectObject(dc, mask);
    // In an icon mask white lets the screen through and black is solid. A pixel with colour 0
    // stays white; one with 0x0000FF is set to black and shows.
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[static_cast<size_t>(y) * width + x] != 0)
                SetPixel(dc, x, y, RGB(0, 0, 0));
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first. CreateIconIndirect makes its own copies, which is why both bitmaps are deleted
    // afterwards.
    SelectObject(dc, old);
    DeleteDC(dc);
    ICONINFO info = {TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    IconEntry entry = {index, icon};
    m_icons.Insert(entry);
    return icon;
}

// Lists the waiting records in the order they will be taken; the one on screen is not among them.
void CNotificationManager::GetQueueForTest(CZavArray<unsigned int>& kinds, CZavArray<unsigned int>& contacts)
{
    CZavLock guard(m_lock);
    for (int i = 0; i < m_queue.GetCount(); ++i)
    {
        kinds.Add(m_queue[i]->m_nKind);
        contacts.Add(m_queue[i]->m_nContact);
    }
}

// Gives -1 while no record is being shown.
int CNotificationManager::GetCurrentKindForTest()
{
    CZavLock guard(m_lock);
    return m_pCurrent ? static_cast<int>(m_pCurrent->m_nKind) : -1;
}
