// The smiley packs' GIF decoder: GIF87a and GIF89a with the graphic control extension,
// into palette-indexed frames ready for the device's DIB calls.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <stddef.h>
#include "ZavArray.h"

// One frame: its own size and place, one byte per pixel, a 256-entry colour table.
struct GifFrame
{
    GifFrame();
    ~GifFrame();

    unsigned int m_nWidth;
    unsigned int m_nHeight;
    int m_nBitsPerPixel;      // 1..8: the colour table entries the frame uses are 2^bits
    uint8_t* m_pPixels;       // rows top-down, m_nStride bytes each
    int m_nStride;
    int m_nTransparent;       // palette index, -1 none
    int m_nLeft;
    int m_nTop;
    unsigned int m_nDelay;    // milliseconds
    int m_nDisposal;          // 0..7
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } m_bitmapInfo;

    RGBQUAD* Palette() { return m_bitmapInfo.colors; }
    const BITMAPINFO* BitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(&m_bitmapInfo); }

private:
    GifFrame(const GifFrame&) = delete;
    GifFrame& operator=(const GifFrame&) = delete;
};

struct GifImage
{
    GifImage();
    ~GifImage();
    void Clear();

    unsigned int m_nWidth;
    unsigned int m_nHeight;
    unsigned int m_nReserved;
    CZavArray<GifFrame*> m_frames;   // owned
    int m_nFrameCount;

private:
    GifImage(const GifImage&) = delete;
    GifImage& operator=(const GifImage&) = delete;
};

// Bounds of what is decoded: a bigger screen or frame is refused, frames past the counts
// are dropped (diagnostic 319).
const unsigned int kGifMaxSide = 1024;
const int kGifMaxFrames = 256;
const uint64_t kGifMaxPixels = 4u * 1024 * 1024;   // frames x screen area, and all frames' pixels
// The largest sensible pack image is far below this; a bigger file is not read.
const size_t kGifMaxFile = 64u * 1024 * 1024;

// The file named in the system code page; returns the number of frames decoded.
int LoadGif(GifImage& image, const char* fileName);
// The same by wide path.
int LoadGifW(GifImage& image, const wchar_t* fileName);
// The same from bytes in memory; never reads outside [data, data + size).
int LoadGifFromMemory(GifImage& image, const uint8_t* data, size_t size);

// Where the decoder's diagnostics go (besides the debugger output); tests collect them.
typedef void (*GifDiagnosticHook)(int line);
void SetGifDiagnosticHook(GifDiagnosticHook hook);

namespace Gif
{
// Decodes the LZW codes of data (size bytes; no code is read past them, so no slack is
// needed behind) into pixels. Returns the bits consumed (at least 1) on success, 0 on
// failure. A stream that ends before all pixels are written keeps those decoded so far.
unsigned int DecodeLzw(const uint8_t* data, size_t size, uint8_t* pixels, int minimumCodeSize, int stride, int width,
                       int height, bool interlaced);
}
