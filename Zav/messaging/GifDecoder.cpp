/*
 * Turns GIF data into a list of 8-bit frames, each with its own palette, position, delay and
 * disposal; frames are not drawn onto one another here. LoadGif widens the name for LoadGifW,
 * which reads the file and passes the bytes to LoadGifFromMemory. That walks the blocks, joins the
 * sub-blocks of an image and has Gif::DecodeLzw fill the pixels. The loaders return the number of
 * frames, and data that ends early keeps the frames already decoded. Problems are reported through
 * Diagnostic, so a hook has to be set before loading.
 */
#include "GifDecoder.h"
#include "Wire.h"
#include <stdio.h>
#include <string.h>
#include <vector>

namespace
{

GifDiagnosticHook g_pDiagnosticHook = nullptr;

// The number is one of the constants below, not a position in this source.
void Diagnostic(int line)
{
    char text[96];
    snprintf(text, sizeof(text), "ERROR: %s line %d: \n", "ZavWMSmile_GifLoad", line);
    OutputDebugStringA(text);
    if (g_pDiagnosticHook)
        g_pDiagnosticHook(line);
}

// kBadFrame reports one image that is dropped while loading may go on; the others accompany a
// result of 0.
enum
{
    kCannotOpen = 106,
    kBadSignature = 112,
    kBadFrame = 319,
    kNoFrame = 339
};

// Low byte first: 0x2C, 0x01 gives 0x012C, which is 300.
unsigned int Le16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

// Data sub-blocks up to the zero-size block: appended to out (when given), or skipped.
// False (the reader failed) when the data ends first; a cut block keeps what it holds.
bool SubBlocks(CWireReader& in, std::vector<uint8_t>* out)
{
    for (;;)
    {
        int size = in.U8();
        if (!in.Ok())
            return false;
        if (size == 0)
            return true;
        int take = size < in.Remaining() ? size : in.Remaining();
        const uint8_t* bytes = in.Bytes(take);
        if (out && bytes)
            out->insert(out->end(), bytes, bytes + take);
        if (take < size)
        {
            // The rest has already been taken, so this skip overruns the data and puts the reader
            // into its failed state.
            in.Skip(size);
            return false;
        }
    }
}

// False when the table is cut short.
bool ReadColorTable(CWireReader& in, RGBQUAD* table, int entries)
{
    // The file stores red, green, blue, while RGBQUAD starts with blue, so entries are copied one
    // by one. The table needs room for entries items; callers pass 256 slots and at most 1 << 8
    // entries.
    const uint8_t* rgb = in.Bytes(entries * 3);
    if (!rgb)
        return false;
    for (int i = 0; i < entries; ++i)
    {
        table[i].rgbRed = rgb[3 * i];
        table[i].rgbGreen = rgb[3 * i + 1];
        table[i].rgbBlue = rgb[3 * i + 2];
        table[i].rgbReserved = 0;
    }
    return true;
}

// Gives the transparent entry a colour no other entry comes near: the first cell of the
// 16-step grid (blue fastest) that holds no other entry.
void ChooseKeyColor(RGBQUAD* palette, int entries, int transparent)
{
    static_assert(sizeof(bool) == 1, "");
    bool taken[4096];
    memset(taken, 0, sizeof(taken));
    for (int i = 0; i < entries; ++i)
        if (i != transparent)
            taken[(palette[i].rgbRed >> 4) * 256 + (palette[i].rgbGreen >> 4) * 16 + (palette[i].rgbBlue >> 4)] = true;
    // At most 255 other entries can occupy cells, so one of the 4096 is free. If black is in use
    // and cell 1 is not, the key becomes red 0, green 0, blue 16.
    for (int cell = 0; cell < 4096; ++cell)
        if (!taken[cell])
        {
            palette[transparent].rgbRed = static_cast<BYTE>((cell >> 8) << 4);
            palette[transparent].rgbGreen = static_cast<BYTE>(((cell >> 4) & 15) << 4);
            palette[transparent].rgbBlue = static_cast<BYTE>((cell & 15) << 4);
            return;
        }
}

// Settings that apply to the next image alone; the defaults stand for an image that has none.
struct GraphicControl
{
    bool present = false;
    int flags = 0;
    unsigned int delay = 0;
    int transparent = 0;
};

// A graphic control extension read as the sub-block chain it is.
bool ReadGraphicControl(CWireReader& in, GraphicControl& gce)
{
    std::vector<uint8_t> data;
    bool complete = SubBlocks(in, &data);
    // The bytes are flags, a two-byte delay and the transparent index. A shorter block leaves gce
    // as it was.
    if (data.size() >= 4)
    {
        gce.present = true;
        gce.flags = data[0];
        gce.delay = Le16(&data[1]);
        gce.transparent = data[3];
    }
    return complete;
}

} // namespace

GifFrame::GifFrame()
    : m_nWidth(0), m_nHeight(0), m_nBitsPerPixel(8), m_pPixels(nullptr), m_nStride(0), m_nTransparent(-1),
      m_nLeft(0), m_nTop(0), m_nDelay(0), m_nDisposal(0)
{
    memset(&m_bitmapInfo, 0, sizeof(m_bitmapInfo));
}

GifFrame::~GifFrame()
{
    delete[] m_pPixels;
}

GifImage::GifImage() : m_nWidth(0), m_nHeight(0), m_nReserved(0), m_frames(10), m_nFrameCount(0) {}

GifImage::~GifImage()
{
    Clear();
}

// The image owns its frames, so a GifFrame pointer taken from it is dead after the next load.
void GifImage::Clear()
{
    for (int i = 0; i < m_frames.GetCount(); ++i)
        delete m_frames[i];
    m_frames = CZavArray<GifFrame*>(10);
    m_nFrameCount = 0;
    m_nWidth = m_nHeight = 0;
}

// Null removes the hook; the debug output remains.
void SetGifDiagnosticHook(GifDiagnosticHook hook)
{
    g_pDiagnosticHook = hook;
}

// Returns the number of bits read, or 0 for bad arguments, an invalid code or data too short for
// one code. The caller provides stride * height bytes at pixels. A stream without an end code
// still succeeds.
unsigned int Gif::DecodeLzw(const uint8_t* data, size_t size, uint8_t* pixels, int minimumCodeSize, int stride,
                            int width, int height, bool interlaced)
{
    // Above 8 the table has no room; 12 and up would overflow it.
    if (minimumCodeSize < 1 || minimumCodeSize > 8 || width <= 0 || height <= 0 || stride < width)
        return 0;
    const int kTableSize = 4096;
    // A table entry is a pixel string: suffix holds its last pixel and prefix the code of what
    // comes before. firstPixel saves walking that chain to its start. Codes have at most 12 bits,
    // hence 4096 entries.
    uint16_t prefix[kTableSize];
    uint8_t suffix[kTableSize];
    uint8_t firstPixel[kTableSize];
    uint8_t stack[kTableSize + 1];

    // With minimumCodeSize 2, codes 0 to 3 are pixels, 4 clears, 5 ends, strings start at 6 and
    // codes are 3 bits wide at first.
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    const int firstFree = clear + 2;
    for (int i = 0; i < clear; ++i)
    {
        suffix[i] = static_cast<uint8_t>(i);
        firstPixel[i] = static_cast<uint8_t>(i);
        prefix[i] = 0;
    }
    int codeSize = minimumCodeSize + 1;
    int next = firstFree;
    // -1 means no code came before, as at the start and after a clear code.
    int previous = -1;

    const uint64_t bitLimit = static_cast<uint64_t>(size) * 8;
    uint64_t bitPos = 0;
    const uint64_t total = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    uint64_t written = 0;

    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int row = 0;
    int x = 0;
    uint8_t* rowPtr = pixels;

    while (written < total)
    {
        if (bitPos + codeSize > bitLimit)
            break;   // the data ended: what is decoded stays
        // Codes are packed low bit first. A 12-bit code that starts at bit 7 of a byte reaches
        // into the third byte, so up to three are gathered. At bitPos 13 the code starts in byte
        // 1, and bits is shifted right by 5.
        size_t byte = static_cast<size_t>(bitPos >> 3);
        uint32_t bits = data[byte];
        if (byte + 1 < size)
            bits |= static_cast<uint32_t>(data[byte + 1]) << 8;
        if (byte + 2 < size)
            bits |= static_cast<uint32_t>(data[byte + 2]) << 16;
        int code = static_cast<int>((bits >> (bitPos & 7)) & ((1u << codeSize) - 1));
        bitPos += codeSize;

        if (code == clear)
        {
            codeSize = minimumCodeSize + 1;
            next = firstFree;
            previous = -1;
            continue;
        }
        if (code == end)
            return static_cast<unsigned int>(bitPos);
        // Right after a clear code just a plain pixel is valid. Later a code may also equal next,
        // the entry this step is about to add, but not exceed it.
        if (previous < 0 ? code >= next : code > next)
            return 0;

        int top = 0;
        int c = code;
        // The code names the entry not yet added: the previous string followed by its own first
        // pixel. The stack is emptied from the top, so this last pixel goes in first.
        if (code == next)
        {
            stack[top++] = firstPixel[previous];
            c = previous;
        }
        while (c >= firstFree)
        {
            // The limit leaves one slot of the stack for the root pixel pushed after the loop.
            if (top >= kTableSize)
                return 0;
            stack[top++] = suffix[c];
            c = prefix[c];
        }
        if (c >= clear)
            return 0;
        stack[top++] = static_cast<uint8_t>(c);

        // A full table takes no more entries; decoding goes on until a clear code.
        if (previous >= 0 && next < kTableSize)
        {
            // The new entry is the previous string plus the first pixel of the current one, which
            // c holds after the walk.
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = static_cast<uint8_t>(c);
            firstPixel[next] = firstPixel[previous];
            ++next;
            // Codes widen once next needs another bit: from 3 to 4 bits when next becomes 8. The
            // width stops at 12.
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = code;

        while (top > 0 && written < total)
        {
            rowPtr[x++] = stack[--top];
            ++written;
            if (x == width)
            {
                x = 0;
                if (!interlaced)
                    ++row;
                else
                {
                    // Interlaced rows arrive in four passes: for height 5 they are 0, then 4, then
                    // 2, then 1 and 3. A loop is needed because a small image can have passes
                    // without any row.
                    row += kPassStep[pass];
                    while (row >= height && pass < 3)
                    {
                        ++pass;
                        row = kPassStart[pass];
                    }
                }
                // Ends the outer loop before rowPtr could be set beyond the last row.
                if (row >= height)
                {
                    written = total;
                    break;
                }
                rowPtr = pixels + static_cast<size_t>(row) * stride;
            }
        }
    }
    return bitPos > 0 ? static_cast<unsigned int>(bitPos) : 0;
}

int LoadGifFromMemory(GifImage& image, const uint8_t* data, size_t size)
{
    image.Clear();
    // Tested first, since the reader takes the size as an int.
    if (size > kGifMaxFile)
    {
        Diagnostic(kNoFrame);
        return 0;
    }
    CWireReader in(data, static_cast<int>(size));
    const uint8_t* signature = in.Bytes(6);
    if (!signature || signature[0] != 'G' || signature[1] != 'I')
    {
        Diagnostic(kBadSignature);
        return 0;
    }
    image.m_nWidth = in.U16LE();
    image.m_nHeight = in.U16LE();
    int flags = in.U8();
    in.Skip(2);   // background index and aspect, unused
    image.m_nReserved = 0;
    if (!in.Ok() || image.m_nWidth > kGifMaxSide || image.m_nHeight > kGifMaxSide)
    {
        image.m_nWidth = image.m_nHeight = 0;
        Diagnostic(kNoFrame);
        return 0;
    }
    // The number of frames times the screen area is held within kGifMaxPixels; an area of 0 counts
    // as 1 to avoid a division by zero. If the screen alone exceeds that bound, maxFrames is 0 and
    // no frame is accepted.
    uint64_t screenArea = static_cast<uint64_t>(image.m_nWidth) * image.m_nHeight;
    uint64_t byArea = kGifMaxPixels / (screenArea ? screenArea : 1);
    int maxFrames = byArea < static_cast<uint64_t>(kGifMaxFrames) ? static_cast<int>(byArea) : kGifMaxFrames;

    // The low three bits give the table size: 1 means 2 bits, so 4 entries in 12 bytes.
    int globalBits = (flags & 7) + 1;
    RGBQUAD global[256];
    memset(global, 0, sizeof(global));
    bool ok = true;
    // Without a global table index i becomes grey level i, which serves images that bring no table
    // of their own.
    if (flags & 0x80)
        ok = ReadColorTable(in, global, 1 << globalBits);
    else
        for (int i = 0; i < (1 << globalBits); ++i)
            global[i].rgbRed = global[i].rgbGreen = global[i].rgbBlue = static_cast<BYTE>(i);

    // Frames bigger than the screen would otherwise escape the area bound.
    uint64_t framePixels = 0;
    // Kept outside the loop because the control block precedes its image, possibly with other
    // extensions in between.
    GraphicControl gce;
    while (ok && in.Remaining() > 0)
    {
        int introducer = in.U8();
        if (introducer == 0x3B)
            break;
        if (introducer == 0x21)
        {
            int label = in.U8();
            if (!in.Ok())
                break;
            if (label == 0xF9)
                ok = ReadGraphicControl(in, gce);
            else
                ok = SubBlocks(in, nullptr);
            continue;
        }
        // Bytes that start no known block are passed over one by one.
        if (introducer != 0x2C)
            continue;

        int left = in.U16LE(), top = in.U16LE();
        unsigned int width = in.U16LE(), height = in.U16LE();
        int descriptorFlags = in.U8();
        if (!in.Ok())
            break;
        // Taken and reset at once, so a dropped image does not leave its settings to the next one.
        GraphicControl control = gce;
        gce = GraphicControl();
        bool local = (descriptorFlags & 0x80) != 0;
        int localBits = (descriptorFlags & 7) + 1;
        bool interlaced = (descriptorFlags & 0x40) != 0;
        RGBQUAD localTable[256];
        if (local && !ReadColorTable(in, localTable, 1 << localBits))
            break;
        int minimumCode = in.U8();
        if (!in.Ok())
            break;
        std::vector<uint8_t> lzw;
        // Read before the image is judged, so that after a dropped image the reader stands at the
        // next block. When the data is cut short, what arrived is still decoded and the loop then
        // ends.
        bool complete = SubBlocks(in, &lzw);

        uint64_t area = static_cast<uint64_t>(width) * height;
        if (width == 0 || height == 0 || width > kGifMaxSide || height > kGifMaxSide ||
            image.m_nFrameCount >= maxFrames || framePixels + area > kGifMaxPixels)
        {
            Diagnostic(kBadFrame);
            if (!complete)
                break;
            continue;
        }
        GifFrame* frame = new GifFrame();
        frame->m_nLeft = left;
        frame->m_nTop = top;
        frame->m_nWidth = width;
        frame->m_nHeight = height;
        frame->m_nBitsPerPixel = local ? localBits : globalBits;
        // DIB rows are padded to a multiple of 4 bytes: width 5 gives 8.
        frame->m_nStride = static_cast<int>((width + 3) & ~3u);
        int entries = 1 << frame->m_nBitsPerPixel;
        if (control.present)
        {
            // Flags of 9 mean transparency on (bit 0) and disposal 2 (bits 2 to 4).
            frame->m_nTransparent = (control.flags & 1) ? control.transparent : -1;
            frame->m_nDisposal = (control.flags >> 2) & 7;
            // The file counts hundredths of a second, so 10 becomes 100 milliseconds.
            frame->m_nDelay = control.delay * 10;
        }
        // An index past the colour table has no colour: no transparency.
        if (frame->m_nTransparent >= entries)
            frame->m_nTransparent = -1;
        memcpy(frame->Palette(), local ? localTable : global, sizeof(RGBQUAD) * entries);
        // This changes the frame's own copy, leaving the global table intact for later frames. The
        // index must already be checked against entries, because it is written to.
        if (frame->m_nTransparent >= 0)
            ChooseKeyColor(frame->Palette(), entries, frame->m_nTransparent);

        BITMAPINFOHEADER& header = frame->m_bitmapInfo.header;
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = static_cast<LONG>(width);
        // A negative height makes the bitmap top-down, the row order in which DecodeLzw writes.
        header.biHeight = -static_cast<LONG>(height);
        header.biPlanes = 1;
        header.biBitCount = 8;
        header.biCompression = BI_RGB;
        header.biXPelsPerMeter = header.biYPelsPerMeter = 11811;

        size_t bytes = static_cast<size_t>(frame->m_nStride) * height;
        frame->m_pPixels = new uint8_t[bytes];
        // Pixels a short stream never reaches show through.
        memset(frame->m_pPixels, frame->m_nTransparent >= 0 ? frame->m_nTransparent : 0, bytes);
        // The frame is not in the list yet, so on failure it has to be deleted here.
        if (Gif::DecodeLzw(lzw.data(), lzw.size(), frame->m_pPixels, minimumCode, frame->m_nStride,
                           static_cast<int>(width), static_cast<int>(height), interlaced) == 0)
        {
            delete frame;
            Diagnostic(kBadFrame);
        }
        else
        {
            // From here on the image owns the frame. Dropped frames do not count towards
            // framePixels.
            image.m_frames.Add(frame);
            ++image.m_nFrameCount;
            framePixels += area;
        }
        if (!complete)
            break;
    }
    if (image.m_nFrameCount == 0)
        Diagnostic(kNoFrame);
    return image.m_nFrameCount;
}

int LoadGifW(GifImage& image, const wchar_t* fileName)
{
    image.Clear();
    HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        Diagnostic(kCannotOpen);
        return 0;
    }
    LARGE_INTEGER size;
    std::vector<uint8_t> data;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= static_cast<LONGLONG>(kGifMaxFile);
    if (ok)
    {
        data.resize(static_cast<size_t>(size.QuadPart));
        // ReadFile may return less than asked for, so reading goes on until the buffer is full. If
        // the file ends sooner, data is cut to the bytes received.
        size_t done = 0;
        while (done < data.size())
        {
            DWORD got = 0;
            if (!ReadFile(file, data.data() + done, static_cast<DWORD>(data.size() - done), &got, nullptr) || got == 0)
                break;
            done += got;
        }
        data.resize(done);
    }
    CloseHandle(file);
    if (!ok)
    {
        Diagnostic(kCannotOpen);
        return 0;
    }
    return LoadGifFromMemory(image, data.data(), data.size());
}

int LoadGif(GifImage& image, const char* fileName)
{
    // With -1 the length includes the terminating zero, so wide needs no extra room. A result of 0
    // means the name could not be converted.
    int length = MultiByteToWideChar(CP_ACP, 0, fileName, -1, nullptr, 0);
    if (length <= 0)
    {
        image.Clear();
        Diagnostic(kCannotOpen);
        return 0;
    }
    std::vector<wchar_t> wide(length);
    MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide.data(), length);
    return LoadGifW(image, wide.data());
}
