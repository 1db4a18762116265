#include "Alerts.h"
#include "GlobalSettings.h"
#include "NLed.h"
#include "ProgramFolders.h"
#include "CoreServices.h"
#include "ProtocolsManager.h"
#include "ServiceGuids.h"
#include <string.h>

namespace
{
const wchar_t kAlertsWindowClass[] = L"ZavAlertsWindow";
const UINT_PTR kVibrationTimer = 4000;
const UINT kStepMilliseconds = 250;
const UINT kWomDone = 0x3BD;   // MM_WOM_DONE

CAlerts::OwnStatusQuery g_pStatusQuery = nullptr;

unsigned int ReadLE32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned int>(p[3]) << 24);
}

unsigned short ReadLE16(const unsigned char* p)
{
    return static_cast<unsigned short>(p[0] | (p[1] << 8));
}

CAlertRecord* AlertRecordAt(int index)
{
    CGlobalSettings* settings = GetGlobalSettings();
    if (!settings || settings->m_alerts.m_alerts.GetCount() == 0)
        return nullptr;
    return &settings->m_alerts.m_alerts.GetAt(index);
}

// The first device whose cycle adjustment matches: -1 for a vibrator, 0 or above for an LED.
int DetectDevice(bool vibrator)
{
    NLED_COUNT_INFO count = {};
    if (!NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count))
        return -1;
    for (UINT i = 0; i < count.cLeds; ++i)
    {
        NLED_SUPPORTS_INFO supports = {};
        supports.LedNum = i;
        if (!NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &supports))
            continue;
        if (vibrator ? supports.lCycleAdjust == -1 : supports.lCycleAdjust >= 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool QueryProtocolsManager(unsigned int* status)
{
    Services::CProtocolsManager* manager =
        static_cast<Services::CProtocolsManager*>(g_ServicesManager.GetService(GUID_ProtocolsManager));
    return manager && manager->GetStatus(0, status) == 0;
}

bool OwnStatusIsBusy()
{
    unsigned int status = 0;
    CAlerts::OwnStatusQuery query = g_pStatusQuery ? g_pStatusQuery : QueryProtocolsManager;
    if (!query(&status))
        return false;
    return status == 12 || status == 13;
}
}

// ---- CAlertsWindow ----

CAlertsWindow::~CAlertsWindow()
{
    Destroy();
}

bool CAlertsWindow::Create(HWND owner)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    if (!GetClassInfoW(instance, kAlertsWindowClass, &wc))
    {
        wc.lpfnWndProc = sWndProc;
        wc.hInstance = instance;
        wc.lpszClassName = kAlertsWindowClass;
        RegisterClassW(&wc);
    }
    m_hWnd = CreateWindowExW(0, kAlertsWindowClass, L"", 0, 0, 0, 0, 0, owner, nullptr, instance, this);
    return m_hWnd != nullptr;
}

void CAlertsWindow::Destroy()
{
    if (m_hWnd)
    {
        HWND hWnd = m_hWnd;
        m_hWnd = nullptr;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        DestroyWindow(hWnd);
    }
}

LRESULT CALLBACK CAlertsWindow::sWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create)
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    CAlertsWindow* self = reinterpret_cast<CAlertsWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (self && message != WM_NCCREATE && message != WM_NCDESTROY)
        return self->OnMessage(message, wParam, lParam);
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

// ---- WAV files ----

bool ParseWavFile(const unsigned char* file, unsigned int size, WAVEFORMATEX* format,
                  unsigned int* dataOffset, unsigned int* dataSize)
{
    if (!file || size < 12 || memcmp(file, "RIFF", 4) != 0 || memcmp(file + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    unsigned int pos = 12;
    // Chunks are walked by their sizes; a size reaching past the file ends the walk.
    while (size - pos >= 8)
    {
        const unsigned char* chunk = file + pos;
        unsigned int chunkSize = ReadLE32(chunk + 4);
        unsigned int body = pos + 8;
        unsigned int available = size - body;
        if (memcmp(chunk, "fmt ", 4) == 0)
        {
            if (chunkSize < 16 || available < 16)
                return false;
            memset(format, 0, sizeof(*format));
            format->wFormatTag = ReadLE16(file + body);
            format->nChannels = ReadLE16(file + body + 2);
            format->nSamplesPerSec = ReadLE32(file + body + 4);
            format->nAvgBytesPerSec = ReadLE32(file + body + 8);
            format->nBlockAlign = ReadLE16(file + body + 12);
            format->wBitsPerSample = ReadLE16(file + body + 14);
            format->cbSize = 0;
            haveFormat = true;
        }
        else if (memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                return false;
            unsigned int length = chunkSize < available ? chunkSize : available;
            if (format->nBlockAlign > 0)
                length -= length % format->nBlockAlign;
            if (length == 0)
                return false;
            *dataOffset = body;
            *dataSize = length;
            return true;
        }
        if (chunkSize > available)
            return false;
        // Chunks are padded to an even size.
        unsigned int next = chunkSize + (chunkSize & 1);
        if (next > available)
            return false;
        pos = body + next;
    }
    return false;
}

// ---- CWavPlayer ----

DWORD AlertVolumeToWaveVolume(unsigned int volume)
{
    if (volume > 10)
        volume = 10;
    DWORD level = static_cast<DWORD>(volume * 6553.5);
    // Both channels: the low word is the left, the high word the right.
    return level | (level << 16);
}

CWavPlayer::CWavPlayer(HWND owner) : m_nPlaying(0), m_nFinished(0)
{
    m_current.hDevice = nullptr;
    m_current.pHeader = nullptr;
    m_current.pFile = nullptr;
    Create(owner);
}

CWavPlayer::~CWavPlayer()
{
    // Waiting sounds are dropped unplayed; a sound being played is stopped.
    for (int i = 0; i < m_queue.GetCount(); ++i)
        FreeEntry(m_queue[i]);
    m_queue.RemoveAll();
    if (m_nPlaying > 0)
    {
        waveOutReset(m_current.hDevice);
        FreeEntry(m_current);
        m_nPlaying = 0;
    }
    Destroy();
}

void CWavPlayer::FreeEntry(Entry& entry)
{
    if (entry.pHeader)
    {
        waveOutUnprepareHeader(entry.hDevice, entry.pHeader, sizeof(WAVEHDR));
        delete entry.pHeader;
    }
    if (entry.hDevice)
        waveOutClose(entry.hDevice);
    delete[] entry.pFile;
    entry.hDevice = nullptr;
    entry.pHeader = nullptr;
    entry.pFile = nullptr;
}

void CWavPlayer::Play(const CZavString& path)
{
    CGlobalSettings* settings = GetGlobalSettings();
    CZavString file(path);
    if (!settings || !settings->m_alerts.m_nAdvancedSound)
    {
        PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_NOSTOP | SND_NODEFAULT | SND_ASYNC);
        return;
    }
    PlayAdvanced(path, settings->m_alerts.m_nVolume);
}

void CWavPlayer::PlayAdvanced(const CZavString& path, unsigned int volume)
{
    CZavString file(path);
    unsigned int size = 0;
    unsigned char* bytes = ReadWholeFile(file.c_str(), &size);
    if (!bytes)
        return;
    WAVEFORMATEX format;
    unsigned int offset = 0, length = 0;
    if (!ParseWavFile(bytes, size, &format, &offset, &length) || !GetHandle())
    {
        delete[] bytes;
        return;
    }
    // A machine without an output device (or none that takes the format) plays nothing.
    HWAVEOUT device = nullptr;
    UINT devices = waveOutGetNumDevs();
    for (UINT i = 0; i < devices; ++i)
    {
        if (waveOutOpen(&device, i, &format, reinterpret_cast<DWORD_PTR>(GetHandle()), 0, CALLBACK_WINDOW) ==
            MMSYSERR_NOERROR)
            break;
        device = nullptr;
    }
    if (!device)
    {
        delete[] bytes;
        return;
    }
    waveOutSetVolume(device, AlertVolumeToWaveVolume(volume));
    WAVEHDR* header = new WAVEHDR;
    memset(header, 0, sizeof(*header));
    header->lpData = reinterpret_cast<LPSTR>(bytes + offset);
    header->dwBufferLength = length;
    if (waveOutPrepareHeader(device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
    {
        delete header;
        delete[] bytes;
        waveOutClose(device);
        return;
    }
    Entry entry = { device, header, bytes };
    if (m_queue.Add(entry) < 0)
    {
        FreeEntry(entry);
        return;
    }
    StartNext();
}

void CWavPlayer::StartNext()
{
    if (m_queue.GetCount() == 0 || m_nPlaying > 0)
        return;
    m_current = m_queue[0];
    m_queue.RemoveAt(0);
    m_nPlaying = 1;
    if (waveOutWrite(m_current.hDevice, m_current.pHeader, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
    {
        FreeEntry(m_current);
        m_nPlaying = 0;
    }
}

void CWavPlayer::PlayAlert(int index)
{
    CAlertRecord* record = AlertRecordAt(index);
    if (record && record->m_nSoundOn)
        Play(record->m_strSoundFile);
}

LRESULT CWavPlayer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kWomDone)
    {
        WAVEHDR* header = reinterpret_cast<WAVEHDR*>(lParam);
        if (m_nPlaying > 0 && header == m_current.pHeader)
        {
            FreeEntry(m_current);
            m_nPlaying = 0;
            ++m_nFinished;
            StartNext();
        }
        return 0;
    }
    return DefWindowProcW(GetHandle(), message, wParam, lParam);
}

// ---- CVibrationWnd ----

CVibrationWnd::CVibrationWnd(HWND owner) : m_nStep(-1), m_nDetectedVibrator(-1), m_nActiveDevice(-1)
{
    Create(owner);
    m_nDetectedVibrator = DetectDevice(true);
}

CVibrationWnd::~CVibrationWnd()
{
    if (m_nStep >= 0)
    {
        KillTimer(GetHandle(), kVibrationTimer);
        m_nStep = -1;
    }
    // Never leave the vibrator running when the program goes.
    if (m_nActiveDevice >= 0)
        Switch(m_nActiveDevice, false);
    Destroy();
}

void CVibrationWnd::Vibrate(unsigned int code)
{
    if (code == 0)
        return;
    m_waiting.Add(code);
    StartNext();
}

void CVibrationWnd::VibrateAlert(int index)
{
    CAlertRecord* record = AlertRecordAt(index);
    if (record)
        Vibrate(record->m_nVibraCode);
}

void CVibrationWnd::StartNext()
{
    if (m_nStep >= 0 || m_waiting.GetCount() == 0)
        return;
    unsigned int code = m_waiting[0];
    m_waiting.RemoveAt(0);
    int first = 0;
    while (first < 32 && !((code >> first) & 1))
        ++first;
    int last = 31;
    while (last > first && !((code >> last) & 1))
        --last;
    m_steps.RemoveAll();
    for (int i = first; i <= last; ++i)
        m_steps.Add((code >> i) & 1);
    m_steps.Add(0);
    if (!SetTimer(GetHandle(), kVibrationTimer, kStepMilliseconds, nullptr))
        return;
    // Step 0 (always an "on" step) starts at once; each tick moves one step on.
    m_nStep = 0;
    ApplyStep();
}

void CVibrationWnd::ApplyStep()
{
    CGlobalSettings* settings = GetGlobalSettings();
    int device = settings && settings->m_nVibraLed != -1 ? settings->m_nVibraLed : m_nDetectedVibrator;
    if (device < 0)
        return;
    bool on = m_steps[m_nStep] == 1;
    bool wasOn = m_nStep > 0 && m_steps[m_nStep - 1] == 1;
    if (on && !wasOn)
        Switch(device, true);
    else if (!on && wasOn)
        Switch(device, false);
}

void CVibrationWnd::OnTick()
{
    if (m_nStep < 0)
        return;
    ++m_nStep;
    if (m_nStep >= m_steps.GetCount())
    {
        m_nStep = -1;
        KillTimer(GetHandle(), kVibrationTimer);
        StartNext();
        return;
    }
    ApplyStep();
}

void CVibrationWnd::Switch(int device, bool on)
{
    NLED_SETTINGS_INFO settings = {};
    settings.LedNum = static_cast<UINT>(device);
    settings.OffOnBlink = on ? 1 : 0;
    if (NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings))
        m_nActiveDevice = on ? device : (m_nActiveDevice == device ? -1 : m_nActiveDevice);
}

LRESULT CVibrationWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kVibrationTimer)
    {
        OnTick();
        return 0;
    }
    return DefWindowProcW(GetHandle(), message, wParam, lParam);
}

// ---- CAlerts ----

void CAlerts::SetOwnStatusQuery(OwnStatusQuery query)
{
    g_pStatusQuery = query;
}

CAlerts::CAlerts(HWND owner) : m_pWavPlayer(new CWavPlayer(owner)), m_pVibration(new CVibrationWnd(owner)) {}

CAlerts::~CAlerts()
{
    delete m_pWavPlayer;
    delete m_pVibration;
}

void CAlerts::PlayAlert(int index)
{
    CGlobalSettings* settings = GetGlobalSettings();
    CAlertRecord* record = AlertRecordAt(index);
    if (!settings || !record || !record->m_nOn)
        return;
    if (settings->m_alerts.m_nSoftMode && OwnStatusIsBusy())
        return;
    if (settings->m_alerts.m_nSoundOn)
        m_pWavPlayer->PlayAlert(index);
    if (settings->m_alerts.m_nVibraOn)
        m_pVibration->VibrateAlert(index);
}

void CAlerts::PlayRecord(const CAlertRecord& record)
{
    if (!record.m_nOn)
        return;
    if (record.m_nSoundOn)
        m_pWavPlayer->Play(record.m_strSoundFile);
    m_pVibration->Vibrate(record.m_nVibraCode);
}

// ---- Notification LED ----

void SetLedBlinking(bool on)
{
    // Detected once, on the first call, and kept for the run.
    static volatile LONG s_detected = -2;
    if (s_detected == -2)
        InterlockedExchange(&s_detected, DetectDevice(false));
    CGlobalSettings* settings = GetGlobalSettings();
    int device = settings && settings->m_nBlinkLed != -1 ? settings->m_nBlinkLed : static_cast<int>(s_detected);
    if (device < 0)
        return;
    NLED_SETTINGS_INFO info = {};
    info.LedNum = static_cast<UINT>(device);
    info.OffOnBlink = on ? 2 : 0;
    info.TotalCycleTime = 5000;
    info.OnTime = 200;
    info.OffTime = 0;
    info.MetaCycleOn = 200;
    info.MetaCycleOff = 200;
    NLedSetDevice(NLED_SETTINGS_INFO_ID, &info);
}

int GetLedCount()
{
    NLED_COUNT_INFO count = {};
    if (!NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count))
        return 0;
    return static_cast<int>(count.cLeds);
}
