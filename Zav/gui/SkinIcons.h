// The skin's image list: the 73 fixed images of the current skin, loaded on first
// use, and the images plug-ins register at run time (indices from 73 on).
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "ZavGuid.h"
#include "ZavSync.h"
#include "PngImage.h"

// Number of fixed images; plug-in images follow them.
const int ZAV_SKIN_IMAGE_COUNT = 73;

// The fixed file name of image index (0..72), null for other indices.
const wchar_t* GetSkinImageFileName(int index);

// One slot of the list. Owns its image.
class CSkinImageSlot
{
public:
    CSkinImageSlot() : m_pImage(nullptr), m_nRefCount(0) {}
    virtual ~CSkinImageSlot() { delete m_pImage; }

    CPngImage* m_pImage;     // null until first use
    CZavString m_strName;    // plug-in slots: "<plug-in folder>\<file>"; empty for fixed slots
    int m_nRefCount;         // plug-in slots only
};

// How a protocol GUID becomes the name of its plug-in folder inside "Protos"
// (the protocols manager answers it); false for an unknown protocol.
typedef bool (*ZavProtocolFolderLookup)(const ZAV_GUID& protocol, CZavString& folder);

class CSkinIcons
{
public:
    CSkinIcons();
    ~CSkinIcons();

    // Loads the slot's image from the current skin (or the plug-in's folder).
    void LoadIcon(int index);
    // Index -1 (or an unknown index) draws nothing.
    void DrawIcon(int index, HDC hdc, POINT point, signed char alpha);
    void DrawImage(int index, HDC hdc, int left, int top, int right, int bottom, bool stretch, signed char alpha);

    // Called from plug-in threads. -1 for a protocol the lookup does not know.
    int AddPluginImage(const ZAV_GUID& protocol, const CZavString& fileName);
    void ReleasePluginImage(int index);
    // Drops the fixed images so the next draw loads the new skin's files.
    void UnloadSkinImages();

    void SetProtocolFolderLookup(ZavProtocolFolderLookup lookup);
    // For tests: the slot's reference count and whether its image is loaded.
    int GetRefCount(int index);
    bool IsLoaded(int index);
    int GetCount();

    // The one image list of the program (set by its constructor), or null.
    static CSkinIcons* GetCurrent();

private:
    CSkinIcons(const CSkinIcons&) = delete;
    CSkinIcons& operator=(const CSkinIcons&) = delete;
    // Returns the slot's image, loading it first; m_lock must be held.
    CPngImage* LoadLocked(int index);

    // Guards the slots and their images: plug-in threads add and release while the
    // GUI thread draws. Taken alone, never around a call out of this class.
    CZavCriticalSection m_lock;
    CZavArray<CSkinImageSlot*> m_slots;
    ZavProtocolFolderLookup m_pFolderLookup;
};
