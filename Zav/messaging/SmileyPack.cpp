#include "SmileyPack.h"
#include "GifDecoder.h"
#include "ProgramFolders.h"
#include "GlobalSettings.h"
#include "HIDPI.h"
#include <process.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

namespace
{

CSmileyPack* g_pCurrentPack = nullptr;
int g_nForcedScaling = -1;

struct LoaderArgument
{
    CSmileyPack* pack;
    CZavString folder;
    MSmileyPackObserver* observer;
};

int Dpi(int value, bool across)
{
    if (value > 0)
        return value;
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, across ? LOGPIXELSX : LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

int Scale(int value, int dpi)
{
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    long long scaled = (magnitude * dpi + 48) / 96;
    return static_cast<int>(value < 0 ? -scaled : scaled);
}

// Cells of the 16-step colour grid that some drawn colour falls in.
struct ColorCells
{
    ColorCells() { memset(taken, 0, sizeof(taken)); }
    void Add(const RGBQUAD& c) { taken[(c.rgbRed >> 4) * 256 + (c.rgbGreen >> 4) * 16 + (c.rgbBlue >> 4)] = true; }
    void Add(const ColorCells& other)
    {
        for (int i = 0; i < 4096; ++i)
            taken[i] = taken[i] || other.taken[i];
    }
    // The first free cell's colour, blue changing fastest; -1 when every cell is taken.
    int FreeColor() const
    {
        for (int cell = 0; cell < 4096; ++cell)
            if (!taken[cell])
                return static_cast<int>(RGB((cell >> 8) << 4, ((cell >> 4) & 15) << 4, (cell & 15) << 4));
        return -1;
    }
    bool taken[4096];
};

void DrawKeyed(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, int sourceWidth,
               int sourceHeight, int key)
{
    if (key == -1)
        StretchBlt(target, x, y, width, height, source, sx, sy, sourceWidth, sourceHeight, SRCCOPY);
    else
        TransparentBlt(target, x, y, width, height, source, sx, sy, sourceWidth, sourceHeight,
                       static_cast<UINT>(key));
}

} // namespace

void SetCurrentSmileyPack(CSmileyPack* pack)
{
    g_pCurrentPack = pack;
}

CSmileyPack* GetCurrentSmileyPack()
{
    return g_pCurrentPack;
}

void ForceSmileyScaling(int scale)
{
    g_nForcedScaling = scale;
}

bool IsSmileyScalingOn()
{
    if (g_nForcedScaling >= 0)
        return g_nForcedScaling != 0;
    CGlobalSettings* settings = GetGlobalSettings();
    return settings && settings->m_interface.m_nScaleSmilies != 0;
}

// ---- CSmiley ----

CSmiley::CSmiley(const CZavString& file, const CZavArray<CZavString>& codes)
    : m_strFile(file), m_codes(codes), m_frames(10), m_nWidth(0), m_nHeight(0)
{
    RenderFrames();
}

CSmiley::~CSmiley()
{
    for (int i = 0; i < m_frames.GetCount(); ++i)
        if (m_frames[i].m_hBitmap)
            DeleteObject(m_frames[i].m_hBitmap);
}

void CSmiley::RenderFrames()
{
    GifImage gif;
    if (LoadGifW(gif, reinterpret_cast<const wchar_t*>(m_strFile.Data())) == 0)
        return;
    bool scale = IsSmileyScalingOn();
    int dpiX = Dpi(g_HIDPI_LogPixelsX, true), dpiY = Dpi(g_HIDPI_LogPixelsY, false);
    int screenWidth = static_cast<int>(gif.m_nWidth), screenHeight = static_cast<int>(gif.m_nHeight);
    m_nWidth = scale ? Scale(screenWidth, dpiX) : screenWidth;
    m_nHeight = scale ? Scale(screenHeight, dpiY) : screenHeight;
    if (m_nWidth <= 0 || m_nHeight <= 0)
    {
        m_nWidth = m_nHeight = 0;
        return;
    }

    HDC screen = GetDC(nullptr);
    HDC output = CreateCompatibleDC(screen);
    HDC scratch = CreateCompatibleDC(screen);
    HDC base = CreateCompatibleDC(screen);
    // The scratch holds the largest frame whole, even one bigger than its screen.
    int scratchWidth = screenWidth, scratchHeight = screenHeight;
    for (int i = 0; i < gif.m_nFrameCount; ++i)
    {
        scratchWidth = (std::max)(scratchWidth, static_cast<int>(gif.m_frames[i]->m_nWidth));
        scratchHeight = (std::max)(scratchHeight, static_cast<int>(gif.m_frames[i]->m_nHeight));
    }
    HBITMAP scratchBitmap = CreateCompatibleBitmap(screen, scratchWidth, scratchHeight);
    HGDIOBJ oldScratch = SelectObject(scratch, scratchBitmap);
    HGDIOBJ oldOutput = GetCurrentObject(output, OBJ_BITMAP);
    HGDIOBJ oldBase = GetCurrentObject(base, OBJ_BITMAP);
    SetStretchBltMode(output, COLORONCOLOR);
    m_frames.SetCapacity(gif.m_nFrameCount);
    // The colours drawn into each rendered frame, so that a later frame's key colour is
    // never a colour its base shows.
    std::vector<ColorCells> drawn(gif.m_nFrameCount);

    RECT all = {0, 0, m_nWidth, m_nHeight};
    RECT scratchAll = {0, 0, scratchWidth, scratchHeight};
    for (int i = 0; i < gif.m_nFrameCount; ++i)
    {
        GifFrame& frame = *gif.m_frames[i];
        HBITMAP bitmap = CreateCompatibleBitmap(screen, m_nWidth, m_nHeight);
        if (!bitmap)
            break;
        SelectObject(output, bitmap);

        int disposal = i == 0 ? 2 : gif.m_frames[i - 1]->m_nDisposal;
        int baseIndex = -1;
        if (disposal == 0 || disposal == 1)
            baseIndex = i - 1;
        else if (disposal == 3 && i >= 2)
            baseIndex = i - 2;
        if (baseIndex >= m_frames.GetCount())
            baseIndex = -1;

        int entries = 1 << frame.m_nBitsPerPixel;
        ColorCells& cells = drawn[i];
        if (baseIndex >= 0)
            cells.Add(drawn[baseIndex]);
        for (int e = 0; e < entries; ++e)
            if (e != frame.m_nTransparent)
                cells.Add(frame.Palette()[e]);
        bool covers = frame.m_nLeft == 0 && frame.m_nTop == 0 && static_cast<int>(frame.m_nWidth) >= screenWidth &&
                      static_cast<int>(frame.m_nHeight) >= screenHeight;
        int key = -1;
        if (frame.m_nTransparent >= 0 || !covers)
            key = cells.FreeColor();
        if (frame.m_nTransparent >= 0 && key != -1)
        {
            RGBQUAD& entry = frame.Palette()[frame.m_nTransparent];
            entry.rgbRed = GetRValue(key);
            entry.rgbGreen = GetGValue(key);
            entry.rgbBlue = GetBValue(key);
        }

        HBRUSH fill = CreateSolidBrush(key == -1 ? RGB(0, 0, 0) : static_cast<COLORREF>(key));
        FillRect(output, &all, fill);
        FillRect(scratch, &scratchAll, fill);
        DeleteObject(fill);

        if (baseIndex >= 0)
        {
            CSmileyFrame& previous = m_frames[baseIndex];
            SelectObject(base, previous.m_hBitmap);
            DrawKeyed(output, 0, 0, m_nWidth, m_nHeight, base, 0, 0, m_nWidth, m_nHeight, previous.m_nKeyColor);
            SelectObject(base, oldBase);
        }

        SetDIBitsToDevice(scratch, 0, 0, frame.m_nWidth, frame.m_nHeight, 0, 0, 0, frame.m_nHeight, frame.m_pPixels,
                          frame.BitmapInfo(), DIB_RGB_COLORS);
        int x = frame.m_nLeft, y = frame.m_nTop;
        int width = static_cast<int>(frame.m_nWidth), height = static_cast<int>(frame.m_nHeight);
        if (scale)
        {
            x = Scale(x, dpiX);
            y = Scale(y, dpiY);
            width = Scale(width, dpiX);
            height = Scale(height, dpiY);
        }
        DrawKeyed(output, x, y, width, height, scratch, 0, 0, static_cast<int>(frame.m_nWidth),
                  static_cast<int>(frame.m_nHeight), frame.m_nTransparent >= 0 ? key : -1);

        SelectObject(output, oldOutput);
        CSmileyFrame rendered;
        rendered.m_hBitmap = bitmap;
        rendered.m_nKeyColor = key;
        rendered.m_nDelay = frame.m_nDelay;
        m_frames.Add(rendered);
    }
    SelectObject(scratch, oldScratch);
    DeleteObject(scratchBitmap);
    DeleteDC(base);
    DeleteDC(scratch);
    DeleteDC(output);
    ReleaseDC(nullptr, screen);
    if (m_frames.GetCount() == 0)
        m_nWidth = m_nHeight = 0;
}

// ---- CSmileyPack ----

CSmileyPack::CSmileyPack() : m_smilies(10), m_hLoader(nullptr), m_bLoaded(false), m_bLoaderDone(true), m_bCancel(false)
{
}

CSmileyPack::CSmileyPack(const CZavString& packName, MSmileyPackObserver* observer)
    : m_smilies(10), m_hLoader(nullptr), m_bLoaded(false), m_bLoaderDone(false), m_bCancel(false)
{
    Start(GetAppDir() + CZavString(GetSmiliesFolderName()) + packName + CZavString(GetPathSeparator()), observer);
}

CSmileyPack::CSmileyPack(const CZavString& folder, MSmileyPackObserver* observer, bool)
    : m_smilies(10), m_hLoader(nullptr), m_bLoaded(false), m_bLoaderDone(false), m_bCancel(false)
{
    Start(folder, observer);
}

void CSmileyPack::Start(const CZavString& folder, MSmileyPackObserver* observer)
{
    LoaderArgument* argument = new LoaderArgument{this, folder, observer};
    m_hLoader = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CSmileyPack::LoaderThread, argument, 0, nullptr));
    if (!m_hLoader)
    {
        delete argument;
        m_bLoaderDone = true;
    }
}

CSmileyPack::~CSmileyPack()
{
    if (m_hLoader)
    {
        m_bCancel = true;
        WaitForSingleObject(m_hLoader, INFINITE);
        CloseHandle(m_hLoader);
        m_hLoader = nullptr;
    }
    if (g_pCurrentPack == this)
        g_pCurrentPack = nullptr;
    for (int i = 0; i < m_smilies.GetCount(); ++i)
        delete m_smilies[i];
}

bool CSmileyPack::IsLoaded() const
{
    return m_bLoaded.load();
}

CSmiley* CSmileyPack::GetSmiley(int index)
{
    if (!IsLoaded() || m_smilies.GetCount() == 0)
        return nullptr;
    return m_smilies.GetAt(index < 0 ? 0 : index);
}

unsigned __stdcall CSmileyPack::LoaderThread(void* argument)
{
    LoaderArgument* a = static_cast<LoaderArgument*>(argument);
    a->pack->Load(a->folder, a->observer);
    a->pack->m_bLoaderDone = true;
    delete a;
    return 0;
}

void CSmileyPack::Load(const CZavString& folder, MSmileyPackObserver* observer)
{
    const wchar_t* folderText = reinterpret_cast<const wchar_t*>(folder.Data());
    std::wstring definePath = std::wstring(folderText) + GetSmiliesDefineFileName();
    unsigned int size = 0;
    unsigned char* list = ReadWholeFile(definePath.c_str(), &size);
    if (!list)
        return;
    CZavArray<CZavString> names;
    ListFiles(folderText, names, L"*.gif");
    if (names.GetCount() == 0)
    {
        delete[] list;
        return;
    }

    std::string code;
    bool codeTooLong = false;
    CZavArray<CZavString> codes(10);
    int gifIndex = 0;
    auto finishCode = [&]() {
        if (!code.empty() && !codeTooLong)
            codes.Add(CZavString(code.data(), static_cast<int>(code.size()), 1251));
        code.clear();
        codeTooLong = false;
    };
    auto finishLine = [&]() {
        finishCode();
        if (codes.GetCount() == 0)
            return;
        CSmiley* smiley = new CSmiley(folder + names[gifIndex], codes);
        // A GIF without a frame gives no smiley; the next line still takes the next file.
        if (smiley->GetFrameCount() > 0)
            m_smilies.Add(smiley);
        else
            delete smiley;
        codes = CZavArray<CZavString>(10);
        ++gifIndex;
    };

    unsigned int at = 0;
    for (; at < size && gifIndex < names.GetCount() && !m_bCancel; ++at)
    {
        unsigned char byte = list[at];
        if (byte == ',')
            finishCode();
        else if (byte == '\n' || byte == 0)
            finishLine();
        else if (byte != '\r')
        {
            if (code.size() >= static_cast<size_t>(kMaxCodeBytes))
                codeTooLong = true;
            else
                code.push_back(static_cast<char>(byte));
        }
    }
    // A last line without a line feed.
    if (at >= size && gifIndex < names.GetCount() && !m_bCancel)
        finishLine();
    delete[] list;
    if (m_bCancel)
        return;
    if (m_smilies.GetCount() == 0)
        return;
    m_bLoaded = true;
    if (observer)
        observer->OnSmiliesLoaded(this);
}
