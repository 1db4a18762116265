// History loading against plain reads of the same bytes, and GIF decoding against giflib
// (or, without it, a copy of the decoded frames).
#include <string.h>
#include <string>
#include <vector>
#include "Bench.h"
#include "History.h"
#include "GifDecoder.h"
#include "GifTestUtil.h"
#include "ZavFile.h"
#ifdef ZAV_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace
{

// Times loading, formatting and appending on a generated history of 100,000 messages against raw
// file access, then GIF decoding against giflib or a memcpy. The history functions take a contact
// id and not a path, so Lookup answers every id with one fixed contact and the file is written
// where GetHistoryPath(1) points. MakeHistory also returns the record offsets, which let the raw
// read cover exactly the last 50 records. The history steps share that one file and depend on
// their order: loads, a swap with a smaller file and back, appends, deletion.
bool Lookup(unsigned int, HistoryContact& out)
{
    out.m_strProtocol = CZavString(L"Uvo");
    out.m_strAccount = CZavString(L"100");
    out.m_strAccountName = CZavString(L"200");
    out.m_strAlias = CZavString(L"Bench");
    return true;
}

void Put32(std::string& s, uint32_t v)
{
    // High byte first: 100000 is 0x000186A0 and gives the bytes 00 01 86 A0.
    s += char(v >> 24);
    s += char(v >> 16);
    s += char(v >> 8);
    s += char(v);
}

// A history of `count` messages written as the program writes them; offsets of the
// records' starts in `starts`.
std::string MakeHistory(uint32_t count, std::vector<size_t>& starts)
{
    std::string file("ZLG\x01", 4);
    std::string records;
    for (uint32_t i = 1; i <= count; ++i)
    {
        std::string text = "Message number " + std::to_string(i) + " with some ordinary words in it";
        std::string body;
        // The explicit length keeps the zero bytes; built from the bare literal, the string would
        // end at the first of them.
        body += std::string("\x00\x01\x00\x04", 4);
        Put32(body, i);
        body += std::string("\x00\x02\x00\x04", 4);
        Put32(body, 1700000000 + i);
        body += std::string("\x00\x03\x00\x03", 4);
        body += char(i & 1);
        body += std::string("\x00\x01", 2);
        body += std::string("\x00\x04", 2);
        // The text's length in two bytes, high byte first: message 1 has 47 characters, giving 00
        // 2F. Two bytes hold lengths up to 65535.
        body += char(text.size() >> 8);
        body += char(text.size());
        body += text;
        // Taken before the record is added, so it is the record's start within the records alone;
        // the file's head is added to it below.
        starts.push_back(records.size());
        records += std::string("\x00\x01", 2);
        // The size can be written only once the body is complete. For message 1 the body is 27
        // bytes and 47 of text, 74 in all, and with these 6 bytes in front the record takes 80.
        Put32(records, static_cast<uint32_t>(body.size()));
        records += body;
    }
    Put32(file, static_cast<uint32_t>(records.size()));
    file += std::string(26, '\0');
    Put32(file, count);
    Put32(file, count);
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the 2 of "200" and the B of "Bench" would become part of the escapes.
    file += std::string("\x00\x01\x00\x04" "200\0" "\x00\x06" "Bench\0", 16);
    // The head is complete here, at 58 bytes, so the first record moves from 0 to 58 and the
    // second from 80 to 138.
    for (size_t& s : starts)
        s += file.size();
    return file + records;
}

std::wstring W(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength());
}

void ReadRange(const std::wstring& path, size_t from, size_t length, std::vector<char>& buffer)
{
    // Opening and closing are part of the measured reference. The share mode 0 asks for sole
    // access, so no other handle to the file may be open.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(from);
    SetFilePointerEx(f, to, nullptr, FILE_BEGIN);
    // The caller keeps the buffer between rounds, so the allocation falls on the first round and
    // the best time leaves it out.
    buffer.resize(length);
    DWORD got = 0;
    ReadFile(f, buffer.data(), static_cast<DWORD>(length), &got, nullptr);
    CloseHandle(f);
}

void BenchHistory()
{
    SetHistoryContactLookup(&Lookup);
    std::wstring path = W(GetHistoryPath(1));
    std::vector<size_t> starts;
    std::string bytes = MakeHistory(100000, starts);
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);

    std::vector<char> buffer;
    // The start of the 50th record from the end, message 99951; from here to the end of the file
    // is what the raw read fetches.
    size_t tail = starts[starts.size() - 50];
    double ours = Bench::Best(20, [] {
        CLogEntryArray entries;
        LoadRecentHistory(1, 50, entries);
    });
    double ref = Bench::Best(20, [&] { ReadRange(path, tail, bytes.size() - tail, buffer); });
    Bench::Report("LoadRecentHistory(50) of 100,000", ours, "seek+read of 50", ref);
    // Formats 50 times without touching the file, to show how much of the load above may be spent
    // on that.
    double format = Bench::Best(20, [] {
        for (int i = 0; i < 50; ++i)
            CZavTime(1700000000 + i).ToString(CZavString(L"%c"));
    });
    Bench::Report("  of which: 50 times formatted by %c", format, "seek+read of 50", ref);
    // With a single entry asked for, what remains is mostly the cost that does not grow with the
    // number of entries.
    double one = Bench::Best(20, [] {
        CLogEntryArray entries;
        LoadRecentHistory(1, 1, entries);
    });
    Bench::Report("  LoadRecentHistory(1): the fixed part", one, "seek+read of 50", ref);

    ours = Bench::Best(3, [] {
        CLogEntryArray entries;
        LoadHistory(1, entries);
    });
    ref = Bench::Best(3, [&] { ReadRange(path, 0, bytes.size(), buffer); });
    Bench::Report("LoadHistory of 100,000", ours, "read whole file", ref);
    // Linear: a tenth of the records takes about a tenth of the time.
    {
        std::vector<size_t> tenthStarts;
        std::string tenth = MakeHistory(10000, tenthStarts);
        std::wstring tenthPath = path + L".tenth";
        HANDLE t = CreateFileW(tenthPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        WriteFile(t, tenth.data(), static_cast<DWORD>(tenth.size()), &put, nullptr);
        CloseHandle(t);
        // LoadHistory finds its file by contact id, so the small file has to take the place of the
        // big one, which waits under another name.
        MoveFileExW(path.c_str(), (path + L".whole").c_str(), MOVEFILE_REPLACE_EXISTING);
        MoveFileExW(tenthPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
        double small = Bench::Best(3, [] {
            CLogEntryArray entries;
            LoadHistory(1, entries);
        });
        // "ours" still holds the time for 100,000 records, because the small load has its own
        // variable. Linear loading gives a ratio of about 10.
        Bench::Report("LoadHistory 100,000 against 10,000", ours, "10,000 records", small);
        // Puts the big file back over the small one, since the appends below are measured at
        // 100,000 records.
        MoveFileExW((path + L".whole").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }

    ours = Bench::Best(5, [] { AppendToHistory(1, 1, 1800000000, CZavString(L"one more")); });
    // Imitates an append with plain calls: read the head, write 45 bytes at the end, write the
    // head back unchanged. The head then no longer matches the contents, so no load may follow;
    // the file is deleted next.
    ref = Bench::Best(5, [&] {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        char head[44];
        DWORD got = 0;
        ReadFile(h, head, sizeof(head), &got, nullptr);
        SetFilePointer(h, 0, nullptr, FILE_END);
        WriteFile(h, bytes.data() + tail, 45, &got, nullptr);
        SetFilePointer(h, 0, nullptr, FILE_BEGIN);
        WriteFile(h, head, sizeof(head), &got, nullptr);
        CloseHandle(h);
    });
    Bench::Report("AppendToHistory at 100,000 (walks heads)", ours, "read head+2 writes", ref);
    DeleteFileW(path.c_str());
    // RemoveDirectoryW removes only an empty directory, so one that holds other files stays.
    RemoveDirectoryW((W(GetAppDir()) + L"History").c_str());
}

#ifdef ZAV_HAVE_GIFLIB
struct MemoryInput
{
    const uint8_t* data;
    size_t size, at;
};
int ReadMemory(GifFileType* gif, GifByteType* out, int n)
{
    MemoryInput* in = static_cast<MemoryInput*>(gif->UserData);
    // Never hands out more than is left: with 10 bytes remaining and 255 asked for it gives 10,
    // and at the end 0, which giflib takes as a short read.
    size_t take = std::min<size_t>(n, in->size - in->at);
    memcpy(out, in->data + in->at, take);
    in->at += take;
    return static_cast<int>(take);
}
#endif

void BenchGif()
{
    // Ten 256 x 256 frames of smooth and noisy areas, 8 bits.
    const int side = 256, frames = 10;
    std::vector<GifTools::FrameSpec> specs;
    unsigned int seed = 1;
    for (int f = 0; f < frames; ++f)
    {
        std::vector<uint8_t> pixels(side * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                // A generator with a fixed start that wraps at 32 bits, so the frames are the same
                // on each run. It advances for the smooth left half too.
                seed = seed * 1664525u + 1013904223u;
                pixels[y * side + x] =
                    static_cast<uint8_t>(x < side / 2 ? ((x + y + f * 9) / 4) : ((seed >> 24) & 0x3F) + y / 8);
            }
        GifTools::FrameSpec s;
        s.width = s.height = side;
        s.minimum = 8;
        s.data = GifTools::Lzw(pixels, 8);
        specs.push_back(s);
    }
    std::vector<uint8_t> table(768);
    // The cast keeps the low byte: entry 37 is 259 and becomes 3.
    for (int i = 0; i < 768; ++i)
        table[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> file = GifTools::MakeGif(side, side, 8, table, specs);
    // One byte per pixel: 256 * 256 * 10 / 1e6 is 0.65536 MB. The conversion to double comes
    // first, so the division is not an integer one.
    double megabytes = double(side) * side * frames / 1e6;

    double ours = Bench::Best(10, [&] {
        GifImage image;
        LoadGifFromMemory(image, file.data(), file.size());
    });
    printf("GIF decoding: ours %.1f MB/s of pixels\n", megabytes / ours);
#ifdef ZAV_HAVE_GIFLIB
    double ref = Bench::Best(10, [&] {
        // Made anew in each round, so that reading starts again at offset 0.
        MemoryInput in = {file.data(), file.size(), 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&in, &ReadMemory, &error);
        if (gif)
        {
            DGifSlurp(gif);
            DGifCloseFile(gif, &error);
        }
    });
    Bench::Report("GIF decoding (10 x 256 x 256)", ours, "giflib DGifSlurp", ref);
#else
    // Without giflib the reference copies 655,360 bytes, as many as the frames have pixels. It is
    // a lower mark, not another decoder.
    std::vector<uint8_t> a(side * side * frames), b(a.size());
    double ref = Bench::Best(10, [&] { memcpy(b.data(), a.data(), a.size()); });
    Bench::Report("GIF decoding (10 x 256 x 256)", ours, "memcpy of the frames (no giflib)", ref);
#endif
}

} // namespace

int main()
{
    BenchHistory();
    BenchGif();
    return 0;
}
