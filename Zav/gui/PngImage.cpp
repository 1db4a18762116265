/*
 * Loads a PNG file through libpng into a 32-bit DIB section and draws it with GDI. The constructor
 * opens the file and has Decode turn it into bottom-up BGRA rows with premultiplied alpha; drawing
 * and pixel reads rely on that layout. A failed load leaves an object with no bitmap, on which
 * drawing does nothing and pixel reads give 0. Sizes given for 96 DPI are converted with a screen
 * resolution that is read once and kept.
 */
#include "PngImage.h"
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

namespace
{
// Larger images are refused: no skin or plug-in image comes near this, and it
// keeps width x height x 4 far from overflowing.
const png_uint_32 kMaxSide = 8192;

// One object serves as libpng's error pointer and as the read source, so the error and read
// callbacks find both the file and the jump target through it.
struct PngReadContext
{
    FILE* file;
    jmp_buf jump;
};

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// Decode, which frees everything.
void PngError(png_structp png, png_const_charp /*message*/)
{
    PngReadContext* context = static_cast<PngReadContext*>(png_get_error_ptr(png));
    longjmp(context->jump, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void PngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void PngRead(png_structp png, png_bytep data, png_size_t length)
{
    PngReadContext* context = static_cast<PngReadContext*>(png_get_error_ptr(png));
    // A truncated file ends here: png_error does not return, so libpng never sees a partly filled
    // buffer.
    if (fread(data, 1, length, context->file) != length)
        png_error(png, "short file");
}

int ScreenDpi(int index)
{
    // Zero marks a value not read yet. A failed or zero reading becomes 96, so scaling then leaves
    // sizes unchanged.
    static int s_dpi[2] = { 0, 0 };
    int slot = index == LOGPIXELSX ? 0 : 1;
    if (s_dpi[slot] == 0)
    {
        HDC screen = GetDC(nullptr);
        s_dpi[slot] = GetDeviceCaps(screen, index);
        ReleaseDC(nullptr, screen);
        if (s_dpi[slot] <= 0)
            s_dpi[slot] = 96;
    }
    return s_dpi[slot];
}

// Decodes into a new DIB section. Only plain data lives here, because libpng
// reports errors by longjmp.
HBITMAP Decode(FILE* file, int* width, int* height, unsigned char** bits)
{
    PngReadContext context;
    context.file = file;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // Both are assigned after setjmp and read after a longjmp. Without volatile their values would
    // be indeterminate there, and the cleanup could free the wrong thing.
    HBITMAP volatile bitmap = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(context.jump))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] rows;
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    png_set_read_fn(png, &context, PngRead);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
    // Leaves through the jump, so the code below can count on sides of 1 to 8192. The largest
    // buffer is 8192 x 8192 x 4 = 268435456 bytes, which fits in 32 bits.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        png_error(png, "size");

    // Every colour type and depth becomes 8-bit BGRA before any row is written.
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte only to images that have no alpha by this point, which completes
    // four bytes per pixel.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // Must be requested before the update call, so that png_read_image delivers complete rows for
    // interlaced files too.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows are written straight into the DIB, so a row of any size other than w x 4 bytes
    // would run past its place.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4 || png_get_bit_depth(png, info) != 8 ||
        png_get_channels(png, info) != 4)
        png_error(png, "row size");

    BITMAPINFO bmi;
    memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = static_cast<LONG>(w);
    bmi.bmiHeader.biHeight = static_cast<LONG>(h);   // positive: bottom-up
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = w * h * 4;
    void* pixels = nullptr;
    HDC screen = GetDC(nullptr);
    bitmap = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &pixels, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !pixels)
        png_error(png, "bitmap");
    rows = new png_bytep[h];
    // Image row r goes to DIB row h - 1 - r, so the picture is upright.
    for (png_uint_32 r = 0; r < h; ++r)
        rows[r] = static_cast<png_bytep>(pixels) + static_cast<size_t>(h - 1 - r) * w * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    // No libpng call follows, so the jump target is no longer needed and the rows can be deleted
    // directly.
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;

    unsigned char* p = static_cast<unsigned char*>(pixels);
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i, p += 4)
    {
        // AlphaBlend expects colours already multiplied by alpha: a blue of 200 at alpha 128
        // becomes 200 x 128 / 255 = 100. Opaque pixels would not change and are skipped.
        unsigned int a = p[3];
        if (a < 255)
        {
            p[0] = static_cast<unsigned char>(p[0] * a / 255);
            p[1] = static_cast<unsigned char>(p[1] * a / 255);
            p[2] = static_cast<unsigned char>(p[2] * a / 255);
        }
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *bits = static_cast<unsigned char*>(pixels);
    return bitmap;
}
}

int ScaleX(int pixels)
{
    // Adding 48, half of 96, rounds to the nearest pixel: 15 at 120 DPI gives 1848 / 96 = 19,
    // where plain division would give 18.
    return (pixels * ScreenDpi(LOGPIXELSX) + 48) / 96;
}

int ScaleY(int pixels)
{
    return (pixels * ScreenDpi(LOGPIXELSY) + 48) / 96;
}

CPngImage::CPngImage(const wchar_t* path) : m_hBitmap(nullptr), m_nWidth(0), m_nHeight(0), m_pBits(nullptr)
{
    // Opened by its wide name: skin and pack names may hold any character.
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return;
    m_hBitmap = Decode(file, &m_nWidth, &m_nHeight, &m_pBits);
    fclose(file);
    if (!m_hBitmap)
    {
        m_nWidth = m_nHeight = 0;
        m_pBits = nullptr;
    }
}

CPngImage::~CPngImage()
{
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
}

DWORD CPngImage::GetPixel(int x, int y) const
{
    if (!m_pBits || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    // Row 0 of the DIB is the bottom of the picture, so y is flipped as in Decode. The result has
    // alpha in the top byte, then red, green and blue, with the colours premultiplied; COLORREF
    // orders them the other way round.
    const unsigned char* p = m_pBits + (static_cast<size_t>(m_nHeight - 1 - y) * m_nWidth + x) * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

void CPngImage::Draw(HDC hdc, int left, int top, int right, int bottom, bool stretch, signed char alpha)
{
    if (!m_hBitmap)
        return;
    if (!stretch)
    {
        // Without stretch the image is repeated as a brush pattern over the rectangle. The alpha
        // argument plays no part, and the pattern starts at the DC's brush origin, not at left and
        // top.
        HBRUSH brush = CreatePatternBrush(m_hBitmap);
        if (!brush)
            return;
        RECT rect = { left, top, right, bottom };
        FillRect(hdc, &rect, brush);
        DeleteObject(brush);
        return;
    }
    HDC memory = CreateCompatibleDC(hdc);
    if (!memory)
        return;
    HGDIOBJ old = SelectObject(memory, m_hBitmap);
    // The signed alpha is reinterpreted as a byte, so -1 becomes 255 and leaves only the image's
    // own alpha in effect.
    BLENDFUNCTION blend = { AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA };
    AlphaBlend(hdc, left, top, right - left, bottom - top, memory, 0, 0, m_nWidth, m_nHeight, blend);
    // The bitmap must be taken out of the memory DC again, as it stays in use after the DC is
    // deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void CPngImage::DrawIcon(HDC hdc, POINT point, signed char alpha)
{
    // The icon is 16 x 16 at 96 DPI and grows with the screen: at 192 DPI it is drawn 32 x 32,
    // whatever the image's own size.
    Draw(hdc, point.x, point.y, point.x + ScaleX(16), point.y + ScaleY(16), true, alpha);
}
