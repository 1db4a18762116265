// The skin background: a pattern brush tiled from the skin's background image,
// and the skin's colours by number.
#pragma once
#include <windows.h>

class CSkinIcons;

// Index of the background pattern in the image list.
const int ZAV_SKIN_BACKGROUND_IMAGE = 36;

class CSkinBackground
{
public:
    // Builds the brush once from image 36 of the list.
    explicit CSkinBackground(CSkinIcons& icons);
    ~CSkinBackground();

    HBRUSH GetBrush() const { return m_hBrush; }
    // A bitmap of the window's client size filled with the brush, lined up with the
    // screen. The caller deletes it.
    HBITMAP CreateWindowBitmap(HWND hWnd) const;

    // The one background of the program (set by its constructor), or null.
    static CSkinBackground* GetCurrent();

private:
    CSkinBackground(const CSkinBackground&) = delete;
    CSkinBackground& operator=(const CSkinBackground&) = delete;

    HBRUSH m_hBrush;
};

// Colour index (0..31) of the global settings record's table, read each time.
COLORREF GetSkinColor(int index);
