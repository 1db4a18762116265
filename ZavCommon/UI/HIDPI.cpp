// Resolution-aware drawing: pixel sizes are given for 96 dpi and scaled to the screen.
#include "HIDPI.h"

int g_HIDPI_LogPixelsX = 0;
int g_HIDPI_LogPixelsY = 0;

namespace
{
void InitScaling()
{
    if (g_HIDPI_LogPixelsX && g_HIDPI_LogPixelsY)
        return;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    if (!g_HIDPI_LogPixelsX)
        g_HIDPI_LogPixelsX = GetDeviceCaps(dc, LOGPIXELSX);
    if (!g_HIDPI_LogPixelsY)
        g_HIDPI_LogPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
}

int Rescale(int value, int to, int from)
{
    return from > 0 ? (value * to + from / 2) / from : value;
}

// The selected pen's colour and width.
void CurrentPen(HDC dc, COLORREF* colour, int* width)
{
    *colour = RGB(0, 0, 0);
    *width = 1;
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    LOGPEN lp = {};
    if (pen && GetObjectW(pen, sizeof(lp), &lp) == sizeof(lp))
    {
        *colour = lp.lopnColor;
        *width = lp.lopnWidth.x > 0 ? lp.lopnWidth.x : 1;
        return;
    }
    EXTLOGPEN ep = {};
    if (pen && GetObjectW(pen, sizeof(ep), &ep) > 0)
    {
        *colour = ep.elpColor;
        *width = ep.elpWidth > 0 ? static_cast<int>(ep.elpWidth) : 1;
    }
}

BOOL PolylineWith(HDC dc, const POINT* points, int count, int penStyle, int width)
{
    if (!points || count < 2)
        return FALSE;
    COLORREF colour;
    int unused;
    CurrentPen(dc, &colour, &unused);
    HPEN pen = CreatePen(penStyle, width < 1 ? 1 : width, colour);
    if (!pen)
        return FALSE;
    HGDIOBJ old = SelectObject(dc, pen);
    BOOL done = Polyline(dc, points, count);
    SelectObject(dc, old);
    DeleteObject(pen);
    return done;
}

// Reads a dialog template's controls: id and rectangle in dialog units.
struct TemplateReader
{
    const BYTE* p;
    const BYTE* end;

    bool Need(size_t n) const { return p + n <= end; }
    WORD Word()
    {
        WORD w = 0;
        if (Need(2))
        {
            w = static_cast<WORD>(p[0] | (p[1] << 8));
            p += 2;
        }
        else
            p = end;
        return w;
    }
    DWORD Dword()
    {
        DWORD lo = Word();
        return lo | (static_cast<DWORD>(Word()) << 16);
    }
    void SkipStringOrOrdinal()
    {
        WORD first = Word();
        if (first == 0xFFFF)
            Word();
        else
            while (first != 0 && p < end)
                first = Word();
    }
    void AlignDword(const BYTE* base)
    {
        size_t offset = static_cast<size_t>(p - base);
        p = base + ((offset + 3) & ~static_cast<size_t>(3));
        if (p > end)
            p = end;
    }
};
} // namespace

int HIDPI_ScaleX(int value)
{
    InitScaling();
    return (value * g_HIDPI_LogPixelsX + 48) / 96;
}

int HIDPI_ScaleY(int value)
{
    InitScaling();
    return (value * g_HIDPI_LogPixelsY + 48) / 96;
}

BOOL HIDPI_StretchBitmap(HBITMAP* bitmap, int width, int height, int imagesX, int imagesY)
{
    BITMAP bm = {};
    if (!bitmap || !*bitmap || imagesX < 1 || imagesY < 1 || !GetObjectW(*bitmap, sizeof(bm), &bm))
        return FALSE;
    int srcWidth = bm.bmWidth / imagesX;
    int srcHeight = bm.bmHeight / imagesY;
    if (width == 0 && height == 0)
    {
        width = HIDPI_ScaleX(srcWidth);
        height = HIDPI_ScaleY(srcHeight);
    }
    if (width < 1 || height < 1 || srcWidth < 1 || srcHeight < 1)
        return FALSE;
    HDC screen = GetDC(nullptr);
    HDC src = CreateCompatibleDC(screen);
    HDC dst = CreateCompatibleDC(screen);
    HBITMAP result = CreateCompatibleBitmap(screen, width * imagesX, height * imagesY);
    ReleaseDC(nullptr, screen);
    BOOL done = FALSE;
    if (src && dst && result)
    {
        HGDIOBJ oldSrc = SelectObject(src, *bitmap);
        HGDIOBJ oldDst = SelectObject(dst, result);
        SetStretchBltMode(dst, COLORONCOLOR);
        done = TRUE;
        // Image by image, so no image bleeds into its neighbour.
        for (int y = 0; y < imagesY && done; ++y)
            for (int x = 0; x < imagesX && done; ++x)
                done = StretchBlt(dst, x * width, y * height, width, height, src, x * srcWidth, y * srcHeight,
                                  srcWidth, srcHeight, SRCCOPY);
        SelectObject(src, oldSrc);
        SelectObject(dst, oldDst);
    }
    if (src)
        DeleteDC(src);
    if (dst)
        DeleteDC(dst);
    if (!done)
    {
        if (result)
            DeleteObject(result);
        return FALSE;
    }
    DeleteObject(*bitmap);
    *bitmap = result;
    return TRUE;
}

BOOL HIDPI_StretchIcon(HICON* icon, int width, int height)
{
    if (!icon || !*icon || width < 1 || height < 1)
        return FALSE;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP colour = CreateCompatibleBitmap(screen, width, height);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    ReleaseDC(nullptr, screen);
    HICON result = nullptr;
    if (dc && colour && mask)
    {
        HGDIOBJ old = SelectObject(dc, mask);
        DrawIconEx(dc, 0, 0, *icon, width, height, 0, nullptr, DI_MASK);
        SelectObject(dc, colour);
        DrawIconEx(dc, 0, 0, *icon, width, height, 0, nullptr, DI_IMAGE);
        SelectObject(dc, old);
        ICONINFO info = {TRUE, 0, 0, mask, colour};
        result = CreateIconIndirect(&info);
    }
    if (dc)
        DeleteDC(dc);
    if (colour)
        DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    if (!result)
        return FALSE;
    DestroyIcon(*icon);
    *icon = result;
    return TRUE;
}

BOOL HIDPI_GetBitmapLogPixels(HINSTANCE instance, LPCWSTR name, int* logPixelsX, int* logPixelsY)
{
    HRSRC resource = FindResourceW(instance, name, MAKEINTRESOURCEW(2));
    if (!resource || SizeofResource(instance, resource) < sizeof(BITMAPINFOHEADER))
        return FALSE;
    HGLOBAL loaded = LoadResource(instance, resource);
    const BITMAPINFOHEADER* header = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    if (!header)
        return FALSE;
    // Pixels per metre to dots per inch, rounded.
    int x = (header->biXPelsPerMeter * 254 + 5000) / 10000;
    int y = (header->biYPelsPerMeter * 254 + 5000) / 10000;
    if (logPixelsX)
        *logPixelsX = x > 0 ? x : 96;
    if (logPixelsY)
        *logPixelsY = y > 0 ? y : 96;
    return TRUE;
}

HIMAGELIST HIDPI_ImageList_LoadImage(HINSTANCE instance, LPCWSTR name, int width, int grow, COLORREF mask, UINT type,
                                     UINT flags)
{
    int bitmapX = 96, bitmapY = 96;
    if (type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE) || width < 1 ||
        !HIDPI_GetBitmapLogPixels(instance, name, &bitmapX, &bitmapY))
        return ImageList_LoadImageW(instance, name, width, grow, mask, type, flags);
    InitScaling();
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, flags | LR_CREATEDIBSECTION));
    BITMAP bm = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(bm), &bm))
    {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    int count = bm.bmWidth / width;
    if (count < 1)
    {
        DeleteObject(bitmap);
        return nullptr;
    }
    int cx = Rescale(width, g_HIDPI_LogPixelsX, bitmapX);
    int cy = Rescale(bm.bmHeight, g_HIDPI_LogPixelsY, bitmapY);
    if ((cx != width || cy != bm.bmHeight) && !HIDPI_StretchBitmap(&bitmap, cx, cy, count, 1))
    {
        DeleteObject(bitmap);
        return nullptr;
    }
    UINT listFlags = ILC_COLOR24 | (mask != CLR_NONE ? ILC_MASK : 0);
    HIMAGELIST list = ImageList_Create(cx, cy, listFlags, count, grow);
    if (list)
    {
        int added = mask != CLR_NONE ? ImageList_AddMasked(list, bitmap, mask) : ImageList_Add(list, bitmap, nullptr);
        if (added < 0)
        {
            ImageList_Destroy(list);
            list = nullptr;
        }
    }
    DeleteObject(bitmap);
    return list;
}

int HIDPI_ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    int cx = 0, cy = 0;
    if (!list || !icon || !ImageList_GetIconSize(list, &cx, &cy))
        return -1;
    ICONINFO info = {};
    BITMAP bm = {};
    bool sameSize = false;
    if (GetIconInfo(icon, &info))
    {
        HBITMAP probe = info.hbmColor ? info.hbmColor : info.hbmMask;
        if (probe && GetObjectW(probe, sizeof(bm), &bm))
            sameSize = bm.bmWidth == cx && bm.bmHeight == (info.hbmColor ? cy : 2 * cy);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
    }
    if (sameSize)
        return ImageList_ReplaceIcon(list, index, icon);
    HICON copy = CopyIcon(icon);
    if (!copy)
        return -1;
    int result = HIDPI_StretchIcon(&copy, cx, cy) ? ImageList_ReplaceIcon(list, index, copy) : -1;
    DestroyIcon(copy);
    return result;
}

BOOL HIDPI_Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    COLORREF colour;
    int width;
    CurrentPen(dc, &colour, &width);
    HGDIOBJ current = GetCurrentObject(dc, OBJ_PEN);
    LOGPEN lp = {};
    int style = (current && GetObjectW(current, sizeof(lp), &lp) == sizeof(lp)) ? static_cast<int>(lp.lopnStyle) : PS_SOLID;
    HPEN pen = CreatePen(style, HIDPI_ScaleX(width), colour);
    if (!pen)
        return FALSE;
    HGDIOBJ old = SelectObject(dc, pen);
    BOOL done = Rectangle(dc, left, top, right, bottom);
    SelectObject(dc, old);
    DeleteObject(pen);
    return done;
}

BOOL HIDPI_BorderRectangle(HDC dc, int penStyle, int left, int top, int right, int bottom)
{
    COLORREF colour;
    int unused;
    CurrentPen(dc, &colour, &unused);
    HPEN pen = CreatePen(penStyle, 1, colour);
    if (!pen)
        return FALSE;
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Nested one-pixel outlines keep the frame inside the rectangle at any width.
    BOOL done = TRUE;
    int width = HIDPI_ScaleX(1);
    for (int k = 0; k < (width < 1 ? 1 : width) && done; ++k)
        done = Rectangle(dc, left + k, top + k, right - k, bottom - k);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    return done;
}

BOOL HIDPI_Polyline(HDC dc, const POINT* points, int count, int penStyle)
{
    COLORREF colour;
    int width;
    CurrentPen(dc, &colour, &width);
    return PolylineWith(dc, points, count, penStyle, HIDPI_ScaleX(width));
}

BOOL HIDPI_BorderPolyline(HDC dc, const POINT* points, int count, int penStyle)
{
    return PolylineWith(dc, points, count, penStyle, HIDPI_ScaleX(1));
}

BOOL RelayoutDialog(HINSTANCE instance, HWND dialog, LPCWSTR templateName)
{
    HRSRC resource = FindResourceW(instance, templateName, MAKEINTRESOURCEW(5));
    if (!resource || !IsWindow(dialog))
        return FALSE;
    HGLOBAL loaded = LoadResource(instance, resource);
    const BYTE* base = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!base)
        return FALSE;
    TemplateReader r = {base, base + SizeofResource(instance, resource)};
    bool extended = r.Need(4) && base[2] == 0xFF && base[3] == 0xFF;
    DWORD style;
    WORD count;
    if (extended)
    {
        r.Dword();
        r.Dword();
        r.Dword();
        style = r.Dword();
    }
    else
    {
        style = r.Dword();
        r.Dword();
    }
    count = r.Word();
    for (int i = 0; i < 4; ++i)
        r.Word();
    r.SkipStringOrOrdinal();
    r.SkipStringOrOrdinal();
    r.SkipStringOrOrdinal();
    if (style & DS_SETFONT)
    {
        r.Word();
        if (extended)
        {
            r.Word();
            r.Word();
        }
        r.SkipStringOrOrdinal();
    }
    if (r.p >= r.end && count > 0)
        return FALSE;
    HDWP moves = BeginDeferWindowPos(count);
    for (WORD i = 0; i < count; ++i)
    {
        r.AlignDword(base);
        if (!r.Need(extended ? 24 : 18))
            break;
        if (extended)
            r.Dword();
        r.Dword();
        r.Dword();
        RECT rc;
        rc.left = static_cast<short>(r.Word());
        rc.top = static_cast<short>(r.Word());
        rc.right = rc.left + static_cast<short>(r.Word());
        rc.bottom = rc.top + static_cast<short>(r.Word());
        int id = extended ? static_cast<int>(r.Dword()) : static_cast<short>(r.Word());
        r.SkipStringOrOrdinal();
        r.SkipStringOrOrdinal();
        WORD extra = r.Word();
        r.p = extra <= static_cast<size_t>(r.end - r.p) ? r.p + extra : r.end;
        HWND control = GetDlgItem(dialog, id);
        if (!control)
            continue;
        MapDialogRect(dialog, &rc);
        if (moves)
            moves = DeferWindowPos(moves, control, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return moves ? EndDeferWindowPos(moves) : FALSE;
}
