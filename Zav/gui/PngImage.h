// A PNG file decoded into a 32-bit premultiplied-alpha bitmap, drawn with AlphaBlend.
#pragma once
#include <windows.h>

class CPngImage
{
public:
    // Decodes the file; on any failure the image has no bitmap and size 0 x 0.
    explicit CPngImage(const wchar_t* path);
    ~CPngImage();

    // stretch on: the whole image alpha-blended into the rectangle; off: the
    // rectangle tiled with the image, without alpha.
    void Draw(HDC hdc, int left, int top, int right, int bottom, bool stretch, signed char alpha);
    // The whole image alpha-blended into a 16 x 16 square scaled to the screen.
    void DrawIcon(HDC hdc, POINT point, signed char alpha);

    HBITMAP GetBitmap() const { return m_hBitmap; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Premultiplied BGRA of pixel (x, y), y counted from the top; 0 outside the image.
    DWORD GetPixel(int x, int y) const;

private:
    CPngImage(const CPngImage&) = delete;
    CPngImage& operator=(const CPngImage&) = delete;

    HBITMAP m_hBitmap;
    int m_nWidth;
    int m_nHeight;
    unsigned char* m_pBits;   // the DIB section's pixels, bottom-up rows
};

// 16 pixels (or any length) scaled to the screen's horizontal and vertical dots per inch.
int ScaleX(int pixels);
int ScaleY(int pixels);
