// The smiley pack: a folder under "Smilies" with the code list "_define.ini" and its GIF
// images, loaded on a thread of its own into smilies with ready-to-draw frames.
#pragma once
#include <windows.h>
#include <atomic>
#include "ZavString.h"
#include "ZavArray.h"

struct CSmileyFrame
{
    CSmileyFrame() : m_hBitmap(nullptr), m_nKeyColor(-1), m_nDelay(0) {}
    HBITMAP m_hBitmap;   // owned by the smiley
    int m_nKeyColor;     // COLORREF of the transparent pixels, -1 none
    unsigned int m_nDelay;
};

class CSmiley
{
public:
    // Copies the path and the codes and renders the frames at once.
    CSmiley(const CZavString& file, const CZavArray<CZavString>& codes);
    ~CSmiley();

    // Decodes the file and fills the frames and the size.
    void RenderFrames();

    const CZavString& GetFile() const { return m_strFile; }
    const CZavArray<CZavString>& GetCodes() const { return m_codes; }
    int GetFrameCount() const { return m_frames.GetCount(); }
    CSmileyFrame& GetFrame(int index) { return m_frames.GetAt(index); }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    CSmiley(const CSmiley&) = delete;
    CSmiley& operator=(const CSmiley&) = delete;

    CZavString m_strFile;
    CZavArray<CZavString> m_codes;
    CZavArray<CSmileyFrame> m_frames;
    int m_nWidth;
    int m_nHeight;
};

class CSmileyPack;

class MSmileyPackObserver
{
public:
    // On the loader thread, after a load that gave smilies.
    virtual void OnSmiliesLoaded(CSmileyPack* pack) = 0;
};

class CSmileyPack
{
public:
    // The empty pack, never loaded.
    CSmileyPack();
    // Starts loading the named pack of the program's "Smilies" folder.
    CSmileyPack(const CZavString& packName, MSmileyPackObserver* observer);
    // Loads a pack folder given whole (ends with a backslash); used by the program's
    // tests and tools.
    CSmileyPack(const CZavString& folder, MSmileyPackObserver* observer, bool folderGiven);
    // Stops a loader that still runs (it stops between two smilies and tells no observer),
    // then frees every smiley.
    ~CSmileyPack();

    // The loader has finished and gave at least one smiley.
    bool IsLoaded() const;
    // The loader thread has ended (whatever it found).
    bool IsLoaderDone() const { return m_bLoaderDone.load(); }
    // Only while loaded: before that the loader owns the array.
    int GetCount() const { return IsLoaded() ? m_smilies.GetCount() : 0; }
    // An index at or past the end gives the last smiley; null while not loaded.
    CSmiley* GetSmiley(int index);

    // Longest code in bytes of the code list; longer ones are dropped.
    static const int kMaxCodeBytes = 64;

private:
    CSmileyPack(const CSmileyPack&) = delete;
    CSmileyPack& operator=(const CSmileyPack&) = delete;
    void Start(const CZavString& folder, MSmileyPackObserver* observer);
    static unsigned __stdcall LoaderThread(void* argument);
    void Load(const CZavString& folder, MSmileyPackObserver* observer);

    CZavArray<CSmiley*> m_smilies;
    HANDLE m_hLoader;
    std::atomic<bool> m_bLoaded;
    std::atomic<bool> m_bLoaderDone;
    std::atomic<bool> m_bCancel;
};

// The pack the program shows (the UI resources' pack); null while none.
void SetCurrentSmileyPack(CSmileyPack* pack);
CSmileyPack* GetCurrentSmileyPack();

// Whether smilies are scaled to the screen resolution; the global settings' ScaleSmile
// unless a value is forced (-1 lets the settings decide again).
void ForceSmileyScaling(int scale);
bool IsSmileyScalingOn();
