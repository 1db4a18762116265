// Writes PNG files through libpng for the tests that read or keep images.
#pragma once
#include <png.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace SkinTest
{

// One image to write: the header fields, the pixels and the optional chunks.
struct PngFixture
{
    int width, height, colorType, depth;
    std::vector<unsigned char> pixels;   // rows back to back, packed as libpng wants them
    std::vector<png_color> palette;
    std::vector<unsigned char> trns;     // palette alphas, or for grey/RGB one 16-bit colour each channel
    bool interlaced;
};

inline void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    fwrite(data, 1, length, static_cast<FILE*>(png_get_io_ptr(png)));
}

inline void FlushData(png_structp) {}

// False when the file cannot be written.
inline bool WritePng(const std::wstring& path, const PngFixture& fixture)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_set_write_fn(png, file, WriteData, FlushData);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.depth, fixture.colorType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty())
        png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
    if (!fixture.trns.empty())
    {
        if (fixture.colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, fixture.trns.data(), static_cast<int>(fixture.trns.size()), nullptr);
        else
        {
            png_color_16 colour = {};
            colour.gray = colour.red = fixture.trns[0];
            colour.green = fixture.trns.size() > 1 ? fixture.trns[1] : 0;
            colour.blue = fixture.trns.size() > 2 ? fixture.trns[2] : 0;
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_write_info(png, info);
    size_t rowBytes = fixture.pixels.size() / fixture.height;
    std::vector<png_bytep> rows(fixture.height);
    for (int r = 0; r < fixture.height; ++r)
        rows[r] = const_cast<png_bytep>(fixture.pixels.data() + r * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return true;
}

} // namespace SkinTest
