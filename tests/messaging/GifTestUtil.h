// Test helpers for the GIF decoder: a small GIF writer with its own LZW encoder (for
// hand-made streams ImageMagick would never write), and buffers that end at a no-access page.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <string>
#include <vector>

namespace GifTools
{

// Packs codes of varying width into bytes, lowest bits first, as GIF's LZW streams need. Put(16,
// 5) and then Put(18, 5) collect 16 + 18 * 32 = 592, or 0x250: the byte 0x50 goes out, and Done
// adds 0x02 for the two bits left.
class BitWriter
{
public:
    void Put(int code, int size)
    {
        // The code must fit in its size, since it is not masked and extra bits would run into the
        // next code. Fewer than eight bits are pending on entry, so 64 bits are ample for codes of
        // up to 12.
        m_acc |= static_cast<uint64_t>(code) << m_bits;
        m_bits += size;
        while (m_bits >= 8)
        {
            m_out.push_back(static_cast<uint8_t>(m_acc));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    // Pads the last partial byte with zero bits. The bytes written so far stay in the writer, so a
    // new stream needs a new writer.
    std::vector<uint8_t> Done()
    {
        if (m_bits)
            m_out.push_back(static_cast<uint8_t>(m_acc));
        m_bits = 0;
        m_acc = 0;
        return m_out;
    }

private:
    std::vector<uint8_t> m_out;
    uint64_t m_acc = 0;
    int m_bits = 0;
};

// LZW codes of the pixels. fullTable: what the encoder does when the table is full
// ('c' a clear code, 'd' no clear: the table stays full, a deferred clear).
inline std::vector<uint8_t> Lzw(const std::vector<uint8_t>& pixels, int minimum, bool endCode = true,
                                char fullTable = 'c', bool leadingClear = true)
{
    BitWriter w;
    // For a minimum of 4, the clear code is 16, the end code 17, the first free code 18 and the
    // first width 5 bits.
    const int clear = 1 << minimum, end = clear + 1;
    int size = minimum + 1, next = end + 1;
    // Maps a prefix code and the pixel after it to the code of the joined string, with -1 for a
    // pair not seen since the last clear. There are 4096 possible prefixes with 256 pixels each.
    std::vector<int> table(4096 * 256, -1);
    auto reset = [&]() {
        std::fill(table.begin(), table.end(), -1);
        size = minimum + 1;
        next = end + 1;
    };
    if (leadingClear)
        w.Put(clear, size);
    // There must be at least one pixel, and each value has to lie below the clear code, or it
    // would be taken for a control code.
    int prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i)
    {
        int k = pixels[i];
        int& slot = table[prefix * 256 + k];
        if (slot >= 0)
        {
            // The string is already known, so nothing is written yet and the match grows by one
            // pixel.
            prefix = slot;
            continue;
        }
        w.Put(prefix, size);
        if (next < 4096)
        {
            slot = next++;
            // The decoder adds an entry one code later than the encoder, so the width grows only
            // after the first code that needs it has been assigned. With a minimum of 4, assigning
            // 31 makes next 32 and keeps 5 bits; assigning 32 makes next 33 and switches to 6.
            if (next > (1 << size) && size < 12)
                ++size;
        }
        else if (fullTable == 'c')
        {
            // The clear code still goes out at the old width, as the decoder narrows only after
            // reading it; hence the reset comes second. In mode 'd' neither happens, and matching
            // goes on with the full table.
            w.Put(clear, size);
            reset();
        }
        prefix = k;
    }
    // The last match is still pending when the pixels run out.
    w.Put(prefix, size);
    if (endCode)
        w.Put(end, size);
    return w.Done();
}

// One image as it will be written. The values are not checked against each other, so a test can
// describe a frame that contradicts itself.
struct FrameSpec
{
    int left = 0, top = 0, width = 0, height = 0;
    int localBits = 0;                 // 0: no local table
    std::vector<uint8_t> localTable;   // RGB triples
    bool interlaced = false;
    bool gce = false;
    // In the flags, bit 0 turns the transparent index on and bits 2 to 4 hold the disposal; the
    // delay is in hundredths of a second.
    int gceFlags = 0, delay = 0, transparent = 0;
    // Written in front of the data independently of the minimum the data was encoded with, so the
    // two can be made to disagree.
    int minimum = 8;
    std::vector<uint8_t> data;         // LZW bytes, cut into sub-blocks
};

// Low byte first, as GIF stores its sizes. Bits above the sixteenth are dropped.
inline void Le16(std::vector<uint8_t>& out, int v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Puts a length byte in front of each run of up to 255 bytes and ends with a zero. 600 bytes
// become blocks of 255, 255 and 90, 604 bytes in total; empty data gives just the terminator.
inline std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < data.size(); i += 255)
    {
        size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + i, data.begin() + i + n);
    }
    out.push_back(0);
    return out;
}

// Joins the parts without checking them. The signature needs at least six characters, and the
// table should hold 3 * 2^globalBits bytes. The header and screen descriptor take 13 bytes, so
// with 4 bits the first frame starts at 13 + 48 = 61.
inline std::vector<uint8_t> MakeGif(int width, int height, int globalBits, const std::vector<uint8_t>& globalTable,
                                const std::vector<FrameSpec>& frames, const char* signature = "GIF89a")
{
    std::vector<uint8_t> out(signature, signature + 6);
    Le16(out, width);
    Le16(out, height);
    // The top bit announces a table and the low three bits hold its bit count less one: 4 gives
    // 0x83, sixteen entries.
    out.push_back(static_cast<uint8_t>(globalBits ? (0x80 | (globalBits - 1)) : 0));
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), globalTable.begin(), globalTable.end());
    for (const FrameSpec& f : frames)
    {
        if (f.gce)
        {
            const uint8_t gce[] = {0x21, 0xF9, 4, static_cast<uint8_t>(f.gceFlags), static_cast<uint8_t>(f.delay),
                                   static_cast<uint8_t>(f.delay >> 8), static_cast<uint8_t>(f.transparent), 0};
            out.insert(out.end(), gce, gce + sizeof(gce));
        }
        out.push_back(0x2C);
        Le16(out, f.left);
        Le16(out, f.top);
        Le16(out, f.width);
        Le16(out, f.height);
        out.push_back(static_cast<uint8_t>((f.localBits ? (0x80 | (f.localBits - 1)) : 0) | (f.interlaced ? 0x40 : 0)));
        out.insert(out.end(), f.localTable.begin(), f.localTable.end());
        out.push_back(static_cast<uint8_t>(f.minimum));
        std::vector<uint8_t> blocks = SubBlocks(f.data);
        out.insert(out.end(), blocks.begin(), blocks.end());
    }
    out.push_back(0x3B);
    return out;
}

// A copy of the bytes that ends exactly where a no-access page begins.
class GuardedBuffer
{
public:
    explicit GuardedBuffer(const std::vector<uint8_t>& bytes)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        size_t page = info.dwPageSize;
        // Rounds the bytes up to whole pages and adds the guard page. With 4096-byte pages, 5000
        // bytes take 2 + 1 pages and the data starts at 8192 - 5000 = 3192. Empty input gets the
        // guard page alone, so reading even one byte faults.
        size_t pages = (bytes.size() + page - 1) / page + 1;
        m_base = static_cast<uint8_t*>(VirtualAlloc(nullptr, pages * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(m_base + (pages - 1) * page, page, PAGE_NOACCESS, &old);
        m_data = m_base + (pages - 1) * page - bytes.size();
        // With no bytes, m_data points at the no-access page, so there is nothing to copy and
        // nowhere to copy it.
        if (!bytes.empty())
            memcpy(m_data, bytes.data(), bytes.size());
        m_size = bytes.size();
    }
    // MEM_RELEASE needs the address VirtualAlloc returned and a size of 0, so m_base is kept
    // beside m_data.
    ~GuardedBuffer() { VirtualFree(m_base, 0, MEM_RELEASE); }
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    uint8_t* m_base;
    uint8_t* m_data;
    size_t m_size;
};

} // namespace GifTools
