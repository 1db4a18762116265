// A 32-bit top-down bitmap to paint a screenshot into, kept as an RGB PNG.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include "PngWrite.h"

// Pairs a memory device context with a pixel buffer that code can read directly. The caller paints
// through Dc(); Save() then repacks the buffer as RGB and hands it to the PNG writer.
class CShotCanvas
{
public:
    CShotCanvas(HDC like, int width, int height) : m_width(width), m_height(height), m_dc(CreateCompatibleDC(like))
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first, the order Save() walks.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~CShotCanvas()
    {
        // GDI will not delete a bitmap that is still selected, so the old one returns first.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    CShotCanvas(const CShotCanvas&) = delete;
    CShotCanvas& operator=(const CShotCanvas&) = delete;

    HDC Dc() const { return m_dc; }

    bool Save(const std::wstring& path) const
    {
        // GDI may still hold batched drawing, which m_bits would lack.
        GdiFlush();
        SkinTest::PngFixture png = {m_width, m_height, PNG_COLOR_TYPE_RGB, 8, {}, {}, {}, false};
        const uint8_t* p = static_cast<const uint8_t*>(m_bits);
        for (int i = 0; i < m_width * m_height; ++i)
        {
            // Memory order is blue, green, red, unused, hence offsets 2, 1, 0.
            png.pixels.push_back(p[i * 4 + 2]);
            png.pixels.push_back(p[i * 4 + 1]);
            png.pixels.push_back(p[i * 4]);
        }
        return SkinTest::WritePng(path, png);
    }

private:
    int m_width, m_height;
    HDC m_dc;
    void* m_bits = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};
