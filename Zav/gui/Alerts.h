// Alert playback: sounds through the WAV player, vibration patterns on the
// vibrator, and the blinking of the notification LED.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "AlertPack.h"

// A hidden window of the program's instance that receives one object's messages.
// The object owns the window and destroys it in its destructor.
class CAlertsWindow
{
public:
    CAlertsWindow() : m_hWnd(nullptr) {}
    virtual ~CAlertsWindow();
    bool Create(HWND owner);
    void Destroy();
    HWND GetHandle() const { return m_hWnd; }

protected:
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

private:
    static LRESULT CALLBACK sWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_hWnd;
};

// Where the sound data of a WAV file lies. False when the file is not a RIFF WAVE
// with a format chunk of at least 16 bytes before a non-empty data chunk; the data
// size never reaches past the end of the file.
bool ParseWavFile(const unsigned char* file, unsigned int size, WAVEFORMATEX* format,
                  unsigned int* dataOffset, unsigned int* dataSize);

// The waveOutSetVolume value of an "AlertVol" of 0..10, the same on both channels.
DWORD AlertVolumeToWaveVolume(unsigned int volume);

// Plays WAV files one after the other, never mixed.
class CWavPlayer : public CAlertsWindow
{
public:
    explicit CWavPlayer(HWND owner);
    ~CWavPlayer();

    // The simple engine (PlaySoundW) or, with "AlertAdvancedSound", the queue.
    void Play(const CZavString& path);
    // Plays the alert's sound file when its sound is on.
    void PlayAlert(int index);

    // Sounds opened and waiting, and buffers written and not yet finished.
    int GetQueueLength() const { return m_queue.GetCount(); }
    int GetPlaying() const { return m_nPlaying; }
    // Buffers the device has finished since the player was made.
    int GetFinishedCount() const { return m_nFinished; }

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Entry
    {
        HWAVEOUT hDevice;
        WAVEHDR* pHeader;
        unsigned char* pFile;      // the whole file; the header points into it
    };
    void PlayAdvanced(const CZavString& path, unsigned int volume);
    void StartNext();
    static void FreeEntry(Entry& entry);

    CZavArray<Entry> m_queue;
    Entry m_current;               // the buffer being played when m_nPlaying is 1
    int m_nPlaying;
    int m_nFinished;
};

// Plays vibration codes, one 250 ms step per bit, one code after the other.
class CVibrationWnd : public CAlertsWindow
{
public:
    explicit CVibrationWnd(HWND owner);
    ~CVibrationWnd();

    // Queues a code; 0 does nothing.
    void Vibrate(unsigned int code);
    void VibrateAlert(int index);

    int GetDetectedVibrator() const { return m_nDetectedVibrator; }
    bool IsIdle() const { return m_nStep < 0 && m_waiting.GetCount() == 0; }

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void StartNext();
    void ApplyStep();
    void OnTick();
    void Switch(int device, bool on);

    CZavArray<unsigned int> m_waiting;
    CZavArray<unsigned int> m_steps;
    int m_nStep;                   // -1 when idle
    int m_nDetectedVibrator;       // -1 when none
    int m_nActiveDevice;           // the device switched on, -1 when none is
};

// The three alerts of the program, played by the global settings.
class CAlerts
{
public:
    // owner: the main window (may be null).
    explicit CAlerts(HWND owner);
    ~CAlerts();

    void PlayAlert(int index);
    // Plays one record without the global switches (the editor's preview).
    void PlayRecord(const CAlertRecord& record);

    CWavPlayer* GetWavPlayer() { return m_pWavPlayer; }
    CVibrationWnd* GetVibrationWnd() { return m_pVibration; }

    // How the aggregate own status is found; null (the default) asks the protocols
    // manager on the bus.
    typedef bool (*OwnStatusQuery)(unsigned int* status);
    static void SetOwnStatusQuery(OwnStatusQuery query);

private:
    CAlerts(const CAlerts&) = delete;
    CAlerts& operator=(const CAlerts&) = delete;

    CWavPlayer* m_pWavPlayer;
    CVibrationWnd* m_pVibration;
};

// Starts or stops the notification LED's blinking. Any thread.
void SetLedBlinking(bool on);
// The number of notification-LED devices, 0 when the platform fails.
int GetLedCount();
