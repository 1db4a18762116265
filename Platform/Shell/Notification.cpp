// The shell's notification bubbles on the desktop. Like the device's shell, the bubble and the
// tray icon belong to a thread of their own (the shell's), so a caller on any thread - one that
// never pumps messages included - can add, change and remove notices; calls hand the work to
// that thread with SendMessage.
#include "ShellNotify.h"
#include "ShellPaint.h"
#include <initguid.h>
#include <wincodec.h>
#include <stdio.h>
#include <string>
#include <vector>

using namespace ShellPaint;

namespace
{

// ---- Notices and the call record, guarded by s_lock ----

struct Notice
{
    // The clsid and id together name a notice. SHNotificationAdd replaces an entry whose pair is
    // already in the list, so the list holds one notice per pair and every search can stop at the
    // first match.
    CLSID clsid;
    DWORD id;
    DWORD priority;
    // In seconds: Refresh multiplies it by 1000 for the timer. With 0 or all bits set no timer is
    // started, and the bubble stays until a key, an update or a removal changes it.
    DWORD duration;
    DWORD flags;
    HICON icon;          // our copy, destroyed with the notice
    // Window that gets WM_COMMAND when a soft key is lifted on; with null, the key still hides or
    // removes the notice but no message is posted.
    HWND sink;
    std::wstring html;
    std::wstring title;
    LPARAM lParam;
    std::wstring keyTitle[NOTIF_NUM_SOFTKEYS];
    SOFTKEYCMD keyCmd[NOTIF_NUM_SOFTKEYS];
    std::wstring todayKey, todayExec;
    bool popped;         // its bubble is (to be) on the screen
    unsigned serial;     // changes whenever what the bubble shows changes
};

// Don't hold this while calling RefreshWindows from another thread: that call waits for the shell
// thread, whose Refresh takes the same lock, and both would stop for good. EnsureThread may wait
// with it held because ShellThread takes no lock before it sets the ready event.
CRITICAL_SECTION s_lock;
bool s_lockReady = false;
std::vector<Notice> s_notices;
std::vector<ZavShellNotifyCall> s_record;
// Source of Notice::serial, raised under s_lock before it is stored, so the first notice gets 1
// and no two changes share a number until the counter wraps.
unsigned s_serial = 0;
// Once the record holds this many calls, later ones are dropped and the earliest are kept, until
// ZavShellClearNotifyRecord empties it.
const size_t kRecordLimit = 4096;

// What the shell thread last laid out, for the tests.
std::wstring s_bubbleText;
int s_imagesLoaded = 0, s_imagesRefused = 0;
struct KeyPlace
{
    // Screen coordinates, valid only while present is true; Refresh clears just the flag when the
    // bubble goes, and the old rectangle stays behind.
    RECT rc;
    bool present;
};
KeyPlace s_keyPlaces[NOTIF_NUM_SOFTKEYS] = {};

// Holds s_lock for the life of a scope, so early returns release it too. A critical section may be
// entered again by the thread that owns it, so nested guards on one thread don't block.
class Guard
{
public:
    Guard() { EnterCriticalSection(&s_lock); }
    ~Guard() { LeaveCriticalSection(&s_lock); }
};

// ---- The shell thread and its windows ----

const wchar_t kHostClass[] = L"ZavShellNotifyHost";
const wchar_t kBubbleClass[] = L"ZavShellBubble";
const wchar_t kTrayClass[] = L"ZavShellTray";
// Sent by RefreshWindows to s_host. HostProc answers it by running Refresh, which is how work
// started on a caller's thread reaches the thread that owns the windows.
const UINT kMsgRefresh = WM_APP + 1;
const UINT_PTR kDurationTimer = 1;

HANDLE s_thread = nullptr;
// Doubles as the sign that the shell thread is running: EnsureThread starts a thread only while
// this is null, and RefreshWindows does nothing until it is set.
HWND s_host = nullptr;
// Created and destroyed by Refresh on the shell thread and read there without the lock. Other
// threads must use s_shownBubble instead; the same goes for s_tray and s_shownTray.
HWND s_bubble = nullptr;
HWND s_tray = nullptr;
// The bubble and tray as the tests see them: set with the bubble's text, under s_lock.
HWND s_shownBubble = nullptr;
HWND s_shownTray = nullptr;
HINSTANCE s_instance = nullptr;

// ---- Images: local files only, decoded by the platform's imaging component ----

struct Image
{
    // Once Parse has put the image into Body::images, the Body's destructor deletes this handle.
    HBITMAP bitmap;      // 32-bit premultiplied, top-down
    int width, height;
};

// The local file an <img src> names, or false. Only "file:" sources are taken; the slashes
// after the scheme are dropped, so no source can reach another machine, and a mapped network
// drive is refused as well.
bool LocalImagePath(const std::wstring& src, std::wstring& path)
{
    // The scheme matches in any letter case, and at least one character has to follow it.
    if (src.size() < 6 || _wcsnicmp(src.c_str(), L"file:", 5) != 0)
        return false;
    size_t i = 5;
    while (i < src.size() && (src[i] == L'\\' || src[i] == L'/'))
        ++i;
    std::wstring rest = src.substr(i);
    if (rest.empty())
        return false;
    bool drive = rest.size() >= 3 && iswalpha(rest[0]) && rest[1] == L':' && (rest[2] == L'\\' || rest[2] == L'/');
    path = drive ? rest : L"\\" + rest;
    // Starts after the drive's own colon when there is one. Any later colon (a named stream), a
    // wildcard or a control character refuses the source.
    for (size_t k = drive ? 2 : 0; k < path.size(); ++k)
        if (path[k] == L':' || path[k] == L'?' || path[k] == L'*' || path[k] < 0x20)
            return false;
    if (drive)
    {
        // GetDriveTypeW wants the root with its trailing backslash, so "C:\" is built from the
        // first letter alone.
        wchar_t root[4] = {path[0], L':', L'\\', 0};
        UINT type = GetDriveTypeW(root);
        if (type == DRIVE_REMOTE || type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN)
            return false;
    }
    // The last test asks the file system: the path must exist and must not be a directory.
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Created by ShellThread. If that fails it stays null, DecodeImage returns false for each picture,
// and the bubble is shown with its text alone.
IWICImagingFactory* s_wic = nullptr;

bool DecodeImage(const std::wstring& path, Image& out)
{
    if (!s_wic)
        return false;
    // All three start as null so that the releases at the end work wherever the chain of calls
    // below stops.
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    bool ok = false;
    UINT w = 0, h = 0;
    // Each step runs only if the one before succeeded. The first frame is converted to
    // premultiplied BGRA, the form AlphaBlend needs. The size is tested before any pixels are
    // allocated: at most 1024 by 1024, so w * h * 4 is at most 4,194,304 bytes and can't overflow.
    if (SUCCEEDED(s_wic->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                   &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(s_wic->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&w, &h)) && w > 0 && h > 0 && w <= 1024 && h <= 1024)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = static_cast<LONG>(w);
        // A negative height makes the bitmap's first row the top one, the order in which
        // CopyPixels writes.
        bi.bmiHeader.biHeight = -static_cast<LONG>(h);
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // Rows of 32-bit pixels need no padding, so the stride is exactly w * 4. The out parameter
        // is written only after the copy succeeds; otherwise the bitmap is deleted here and the
        // caller has nothing to free.
        if (bitmap && SUCCEEDED(converter->CopyPixels(nullptr, w * 4, w * h * 4, static_cast<BYTE*>(bits))))
        {
            out.bitmap = bitmap;
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
            ok = true;
        }
        else if (bitmap)
            DeleteObject(bitmap);
    }
    if (converter)
        converter->Release();
    if (frame)
        frame->Release();
    if (decoder)
        decoder->Release();
    return ok;
}

// ---- The body: the small HTML subset the program writes ----

struct Item
{
    // Break ends the line even when it is empty, so two in a row leave a blank line. BlockEdge,
    // made at both ends of a centred block, ends only a line that already holds something.
    enum Kind { Word, Space, Break, BlockEdge, Picture } kind;
    std::wstring text;
    bool bold;
    COLORREF color;
    bool center;
    int image;           // index into the images, -1 when refused
};

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(towlower(c));
    return s;
}

// Decodes the character references the program writes (and numeric ones); anything else
// stays as it stands.
std::wstring Unescape(const std::wstring& s)
{
    static const struct
    {
        const wchar_t* name;
        wchar_t c;
    } kNames[] = {{L"amp", L'&'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"quot", L'"'}, {L"apos", L'\''}, {L"nbsp", 0xA0}};
    // The result is built in one pass and never scanned again, so "&amp;lt;" gives the text "&lt;"
    // and not a "<".
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != L'&')
        {
            out += s[i];
            continue;
        }
        // A reference has to close within ten characters, which leaves room for a name of nine. A
        // semicolon further on is taken as part of the text, and the ampersand stands for itself.
        size_t semi = s.find(L';', i);
        if (semi == std::wstring::npos || semi - i > 10)
        {
            out += s[i];
            continue;
        }
        std::wstring name = s.substr(i + 1, semi - i - 1);
        wchar_t c = 0;
        if (name.size() > 1 && name[0] == L'#')
        {
            // Takes decimal and hexadecimal forms: "&#65;" and "&#x41;" both give "A". Zero,
            // 0xFFFE and anything from 0xFFFF up are not taken, since the result must be one
            // usable wchar_t.
            unsigned long v = name[1] == L'x' || name[1] == L'X' ? wcstoul(name.c_str() + 2, nullptr, 16)
                                                                 : wcstoul(name.c_str() + 1, nullptr, 10);
            if (v > 0 && v < 0xFFFF && v != 0xFFFE)
                c = static_cast<wchar_t>(v);
        }
        else
        {
            for (const auto& n : kNames)
                if (Lower(name) == n.name)
                    c = n.c;
        }
        // Only the ampersand is copied here; the loop then copies the rest of the unknown
        // reference as ordinary text, so "&foo;" comes out unchanged.
        if (!c)
        {
            out += s[i];
            continue;
        }
        out += c;
        // Leaves i on the semicolon, which the loop's own step then passes.
        i = semi;
    }
    return out;
}

// The value of one attribute of a tag's text (after its name), or false.
bool Attribute(const std::wstring& tag, const wchar_t* name, std::wstring& value)
{
    // Walks the tag from attribute to attribute instead of searching for the name, so a name that
    // occurs inside another attribute's value is not taken for the attribute. The name passed in
    // must be in lower case, because the keys are lowered before they are compared.
    size_t i = 0;
    while (i < tag.size())
    {
        while (i < tag.size() && (iswspace(tag[i]) || tag[i] == L'/'))
            ++i;
        size_t start = i;
        while (i < tag.size() && !iswspace(tag[i]) && tag[i] != L'=' && tag[i] != L'/')
            ++i;
        std::wstring key = Lower(tag.substr(start, i - start));
        while (i < tag.size() && iswspace(tag[i]))
            ++i;
        std::wstring v;
        if (i < tag.size() && tag[i] == L'=')
        {
            ++i;
            while (i < tag.size() && iswspace(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == L'"' || tag[i] == L'\''))
            {
                wchar_t quote = tag[i++];
                size_t end = tag.find(quote, i);
                // Without a closing quote the value runs to the end of the tag; i then lies past
                // the end and the loop stops.
                if (end == std::wstring::npos)
                    end = tag.size();
                v = tag.substr(i, end - i);
                i = end + 1;
            }
            else
            {
                size_t vs = i;
                while (i < tag.size() && !iswspace(tag[i]))
                    ++i;
                v = tag.substr(vs, i - vs);
            }
        }
        if (key.empty())
        {
            ++i;
            continue;
        }
        if (key == name)
        {
            // References are decoded only now, after the value has been cut out, so a "&quot;"
            // inside it can't end it early.
            value = Unescape(v);
            return true;
        }
    }
    return false;
}

// Takes exactly "#RRGGBB": "#FF8000" gives 0xFF8000 and so RGB(255, 128, 0). RGB() is needed
// because a COLORREF keeps red in its lowest byte. On any other text the colour is left untouched,
// which Parse relies on to keep the surrounding colour.
bool ParseColor(const std::wstring& text, COLORREF& color)
{
    if (text.size() != 7 || text[0] != L'#')
        return false;
    for (size_t i = 1; i < 7; ++i)
        if (!iswxdigit(text[i]))
            return false;
    unsigned long v = wcstoul(text.c_str() + 1, nullptr, 16);
    color = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

// Owns the bitmaps and frees them when it goes, so pass it by reference: a copy would free the
// same handles again. The cells of a Layout point into items, so items must not change once LayOut
// has run.
struct Body
{
    std::vector<Item> items;
    std::vector<Image> images;
    int refused = 0;

    ~Body()
    {
        for (Image& image : images)
            DeleteObject(image.bitmap);
    }
};

void AddText(Body& body, const std::wstring& raw, bool bold, COLORREF color, bool center)
{
    // Decoded before splitting, so a reference that stands for a space or a no-break space takes
    // part in the splitting below.
    std::wstring text = Unescape(raw);
    size_t i = 0;
    while (i < text.size())
    {
        // A run of white space becomes one Space item. The no-break space is excluded by hand and
        // stays inside its word: "a  b&nbsp;c" gives the word "a", one space, and one word holding
        // "b" and "c".
        if (iswspace(text[i]) && text[i] != 0xA0)
        {
            while (i < text.size() && iswspace(text[i]) && text[i] != 0xA0)
                ++i;
            body.items.push_back({Item::Space, L" ", bold, color, center, -1});
            continue;
        }
        size_t start = i;
        while (i < text.size() && !(iswspace(text[i]) && text[i] != 0xA0))
            ++i;
        body.items.push_back({Item::Word, text.substr(start, i - start), bold, color, center, -1});
    }
}

void Parse(const std::wstring& html, Body& body)
{
    // Depths, not switches, so nested tags of one kind need as many closing tags. A closing tag
    // too many leaves the depth at 0.
    int bold = 0, center = 0;
    // Stack of font colours. The black at the bottom is never popped, so colors.back() is valid at
    // any point of the markup.
    std::vector<COLORREF> colors(1, RGB(0, 0, 0));
    size_t i = 0;
    std::wstring text;
    auto flush = [&]() {
        if (!text.empty())
            AddText(body, text, bold > 0, colors.back(), center > 0);
        text.clear();
    };
    while (i < html.size())
    {
        // A "<" with no ">" after it is no tag and is kept as text, like any other character.
        size_t close = html[i] == L'<' ? html.find(L'>', i) : std::wstring::npos;
        if (close == std::wstring::npos)
        {
            text += html[i++];
            continue;
        }
        // The text gathered so far has to go out before the tag changes the style, or it would
        // take on the new one.
        flush();
        std::wstring tag = html.substr(i + 1, close - i - 1);
        i = close + 1;
        bool end = !tag.empty() && tag[0] == L'/';
        size_t nameStart = end ? 1 : 0, nameEnd = nameStart;
        // The name ends at the first character that is neither letter nor digit, so "br/" and "br"
        // are the same tag.
        while (nameEnd < tag.size() && iswalnum(tag[nameEnd]))
            ++nameEnd;
        std::wstring name = Lower(tag.substr(nameStart, nameEnd - nameStart));
        std::wstring rest = tag.substr(nameEnd);
        if (name == L"b")
            bold = end ? (bold > 0 ? bold - 1 : 0) : bold + 1;
        else if (name == L"center")
        {
            body.items.push_back({Item::BlockEdge, L"", false, 0, false, -1});
            center = end ? (center > 0 ? center - 1 : 0) : center + 1;
        }
        else if (name == L"br" && !end)
            body.items.push_back({Item::Break, L"", false, 0, center > 0, -1});
        else if (name == L"font")
        {
            std::wstring value;
            // Starts as the surrounding colour, so a font tag with no colour, or one that can't be
            // read, changes nothing.
            COLORREF c = colors.back();
            if (end)
            {
                if (colors.size() > 1)
                    colors.pop_back();
            }
            else
            {
                if (Attribute(rest, L"color", value))
                    ParseColor(value, c);
                // Pushed for every opening tag, with or without a colour, so that each closing tag
                // takes off its own entry.
                colors.push_back(c);
            }
        }
        else if (name == L"img" && !end)
        {
            std::wstring src, path;
            Image image = {};
            int index = -1;
            // The tests run in this order, so a file is decoded only after its path was accepted.
            // Failure at any step leaves the index at -1; LayOut then gives the picture no room,
            // and the refused count goes up.
            if (Attribute(rest, L"src", src) && LocalImagePath(src, path) && DecodeImage(path, image))
            {
                body.images.push_back(image);
                index = static_cast<int>(body.images.size()) - 1;
            }
            else
                ++body.refused;
            body.items.push_back({Item::Picture, L"", false, 0, center > 0, index});
        }
        // Every other tag is left out: nothing but this subset is rendered.
    }
    flush();
}

// One laid-out cell of a line.
struct Cell
{
    // The x is counted from the start of the line, before centring. The text is the cell's own,
    // since one item may be cut over several lines; the item pointer supplies style and kind.
    int x, width, height;
    const Item* item;
    std::wstring text;
};

struct Line
{
    std::vector<Cell> cells;
    int width = 0, height = 0;
    bool center = false;
    // How the line follows the one before: 0 a break of the markup, 1 wrapped at a space,
    // 2 cut inside a word too long for a line.
    int join = 0;
};

struct Layout
{
    std::vector<Line> lines;
    int height = 0;
};

// Each side is scaled and capped by itself. Where Scale changes nothing, a picture of 100 by 20 is
// laid out as 40 by 20.
int ImageSide(int pixels)
{
    int side = Scale(pixels);
    int cap = Scale(40);
    return side > cap ? cap : side;
}

// Fills lines from left to right, starting a new one when the next item doesn't fit. The device
// context has to have the resolution of the screen, as the widths measured here are the ones
// PaintBubble places cells by.
void LayOut(HDC dc, const Body& body, int width, HFONT normal, HFONT bold, Layout& layout)
{
    TEXTMETRICW tm;
    HGDIOBJ old = SelectObject(dc, normal);
    GetTextMetricsW(dc, &tm);
    int lineHeight = tm.tmHeight;
    layout.lines.assign(1, Line());
    // Closes the current line and opens the next. Without force an empty line is used again, so
    // neighbouring block edges leave no gap; with force it is kept and gets the height of a text
    // line.
    auto newLine = [&](bool force) {
        Line& last = layout.lines.back();
        if (last.cells.empty() && !force)
            return;
        if (last.height == 0)
            last.height = lineHeight;
        layout.lines.push_back(Line());
    };
    for (const Item& item : body.items)
    {
        switch (item.kind)
        {
        case Item::BlockEdge:
            newLine(false);
            break;
        case Item::Break:
            if (layout.lines.back().cells.empty())
                layout.lines.back().center = item.center;
            newLine(true);
            break;
        case Item::Space:
        case Item::Word:
        case Item::Picture:
        {
            Line* line = &layout.lines.back();
            if (item.kind == Item::Space && line->cells.empty())
                break;  // no space at the start of a line
            int w = 0, h = lineHeight;
            std::wstring text = item.text;
            if (item.kind == Item::Picture)
            {
                if (item.image < 0)
                    break;
                const Image& image = body.images[item.image];
                w = ImageSide(image.width);
                h = ImageSide(image.height);
            }
            else
            {
                SelectObject(dc, item.bold ? bold : normal);
                SIZE size = {};
                GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
                w = size.cx;
            }
            // With a width of 100 and a line at 80, a word of 30 would reach 110 and moves to a
            // new line. The test for cells matters: an item wider than the whole line stays on an
            // empty one instead of opening lines without end.
            if (line->width + w > width && !line->cells.empty())
            {
                // A space that doesn't fit is dropped and doesn't open a line.
                if (item.kind == Item::Space)
                    break;
                newLine(false);
                line = &layout.lines.back();
                line->join = 1;
            }
            // A word wider than the line is cut where it no longer fits.
            while (item.kind == Item::Word && w > width && text.size() > 1)
            {
                // The line is empty here, because a word this wide has already moved off any line
                // that held cells. At 10 pixels a character and a width of 100, a word of 25
                // characters fills two lines with 10 each, and the last 5 go on below as an
                // ordinary cell.
                int fit = 0;
                SIZE size = {};
                GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()), width, &fit, nullptr, &size);
                // At least one character is taken each time, so the loop moves forward even when
                // the line is narrower than a character.
                if (fit < 1)
                    fit = 1;
                line->center = item.center;
                line->cells.push_back({0, width, lineHeight, &item, text.substr(0, fit)});
                line->width = width;
                line->height = lineHeight;
                newLine(false);
                line = &layout.lines.back();
                line->join = 2;
                text = text.substr(fit);
                GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
                w = size.cx;
            }
            // The first cell decides whether the whole line is centred.
            if (line->cells.empty())
                line->center = item.center;
            line->cells.push_back({line->width, w, h, &item, text});
            line->width += w;
            if (h > line->height)
                line->height = h;
            break;
        }
        }
    }
    // Removes the empty line that a final break or block edge leaves open, but keeps one line when
    // the body has no content at all.
    if (layout.lines.back().cells.empty() && layout.lines.size() > 1)
        layout.lines.pop_back();
    layout.height = 0;
    for (Line& line : layout.lines)
    {
        if (line.height == 0)
            line.height = lineHeight;
        // Trailing spaces take no room.
        while (!line.cells.empty() && line.cells.back().item->kind == Item::Space)
        {
            // Taking the space out of the line's width as well keeps a centred line in the true
            // middle.
            line.width -= line.cells.back().width;
            line.cells.pop_back();
        }
        layout.height += line.height;
    }
    SelectObject(dc, old);
}

// Rebuilds the text from the lines: a wrap gives back the space that was lost there, and a cut
// inside a word adds nothing, so a long word reads whole again. A refused picture has no cell and
// leaves no "[img]".
std::wstring LayoutText(const Layout& layout)
{
    std::wstring out;
    for (size_t i = 0; i < layout.lines.size(); ++i)
    {
        if (i)
            out += layout.lines[i].join == 0 ? L"\n" : layout.lines[i].join == 1 ? L" " : L"";
        for (const Cell& cell : layout.lines[i].cells)
            out += cell.item->kind == Item::Picture ? L"[img]" : cell.text;
    }
    return out;
}

// ---- The bubble window ----

struct Bubble
{
    // A copy of what the bubble shows, so painting and hit tests need no lock. The icon is the
    // exception: its handle goes when the notice's icon is replaced or removed, so such a change
    // has to be followed by a Refresh.
    CLSID clsid;
    DWORD id;
    unsigned serial;
    bool critical;
    HICON icon;          // the notice's icon (owned by the notice)
    std::wstring title;
    // Must live as long as the layout below, whose cells point into its items.
    Body body;
    Layout layout;
    int keyCount;
    std::wstring keyTitle[NOTIF_NUM_SOFTKEYS];
    SOFTKEYCMD keyCmd[NOTIF_NUM_SOFTKEYS];
    HWND sink;
    HFONT normal, bold, titleFont;
    // Index of the key the button went down on, -1 when none is held.
    int pressed;

    Bubble() : clsid(), id(0), serial(0), critical(false), icon(nullptr), keyCount(0), keyCmd(), sink(nullptr),
               normal(MakeFont(8, false)), bold(MakeFont(8, true)), titleFont(MakeFont(9, true)), pressed(-1) {}
    ~Bubble()
    {
        DeleteObject(normal);
        DeleteObject(bold);
        DeleteObject(titleFont);
    }
};

// Used on the shell thread alone, so it needs no lock. BubbleProc reads it on every message;
// Refresh replaces it and sets it to null when no bubble is up.
Bubble* s_pBubble = nullptr;

int TitleHeight() { return Scale(20); }
int KeysHeight() { return Scale(24); }
int Pad() { return Scale(4); }

// Both edges come from the same formula, so neighbouring keys meet without a gap: two keys over
// 101 pixels take 0 to 50 and 50 to 101. Painting, hit testing and the published rectangles all
// use it and so agree.
RECT KeyRectClient(HWND hwnd, int index, int count)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    RECT key = {rc.left + (rc.right - rc.left) * index / count, rc.bottom - KeysHeight(),
                rc.left + (rc.right - rc.left) * (index + 1) / count, rc.bottom};
    return key;
}

void PaintBubble(HWND hwnd, HDC dc, Bubble* b)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &rc, white);
    DeleteObject(white);
    // A critical notice has a red title and a thick red border, so it is seen at once.
    RECT title = {rc.left, rc.top, rc.right, rc.top + TitleHeight()};
    if (b->critical)
        Gradient(dc, title, RGB(230, 60, 50), RGB(150, 10, 10));
    else
        Gradient(dc, title, RGB(70, 120, 200), RGB(20, 60, 140));
    int x = rc.left + Pad();
    if (b->icon)
    {
        int side = Scale(16);
        DrawIconEx(dc, x, title.top + (TitleHeight() - side) / 2, b->icon, side, side, 0, nullptr, DI_NORMAL);
        x += side + Pad();
    }
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, b->titleFont);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT titleText = {x, title.top, rc.right - Pad(), title.bottom};
    DrawTextW(dc, b->title.c_str(), -1, &titleText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);

    int y = title.bottom + Pad();
    int width = rc.right - rc.left - 2 * Pad();
    // Lines that would start below this are not drawn. One that starts above it is drawn whole,
    // and the key strip, painted later, covers what hangs over.
    int bottom = rc.bottom - (b->keyCount ? KeysHeight() : 0) - Pad();
    for (const Line& line : b->layout.lines)
    {
        if (y >= bottom)
            break;
        int left = rc.left + Pad() + (line.center ? (width - line.width) / 2 : 0);
        int shift = 0;
        for (size_t p = 0; p < line.cells.size(); ++p)
        {
            const Cell& cell = line.cells[p];
            int top = y + (line.height - cell.height) / 2;
            if (cell.item->kind != Item::Picture)
            {
                // Words of one style go out in one call, so the font's own spacing holds.
                // What follows moves by the run's drawn width less the words' measured ones.
                std::wstring run = cell.text;
                int measured = cell.width;
                while (p + 1 < line.cells.size() && line.cells[p + 1].item->kind != Item::Picture &&
                       line.cells[p + 1].item->bold == cell.item->bold &&
                       line.cells[p + 1].item->color == cell.item->color)
                {
                    run += line.cells[++p].text;
                    measured += line.cells[p].width;
                }
                SelectObject(dc, cell.item->bold ? b->bold : b->normal);
                SetTextColor(dc, cell.item->color);
                TextOutW(dc, left + cell.x + shift, top, run.c_str(), static_cast<int>(run.size()));
                SIZE drawn = {};
                GetTextExtentPoint32W(dc, run.c_str(), static_cast<int>(run.size()), &drawn);
                // If three cells measured 30, 5 and 20 but the run is drawn 53 wide, what follows
                // moves 2 pixels to the left.
                shift += drawn.cx - measured;
                continue;
            }
            const Image& image = b->body.images[cell.item->image];
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ oldBitmap = SelectObject(mem, image.bitmap);
            // Uses each pixel's own alpha at full overall strength; the colours are already
            // premultiplied by DecodeImage.
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(dc, left + cell.x + shift, top, cell.width, cell.height, mem, 0, 0, image.width, image.height, blend);
            SelectObject(mem, oldBitmap);
            DeleteDC(mem);
        }
        y += line.height;
    }
    if (b->keyCount)
    {
        RECT keys = {rc.left, rc.bottom - KeysHeight(), rc.right, rc.bottom};
        Gradient(dc, keys, RGB(92, 98, 110), RGB(18, 20, 26));
        SelectObject(dc, b->titleFont);
        for (int i = 0; i < b->keyCount; ++i)
        {
            RECT key = KeyRectClient(hwnd, i, b->keyCount);
            if (i == b->pressed)
            {
                RECT inner = {key.left + 1, key.top + 1, key.right - 1, key.bottom};
                Gradient(dc, inner, RGB(70, 120, 200), RGB(20, 60, 140));
            }
            SetTextColor(dc, RGB(255, 255, 255));
            DrawTextW(dc, b->keyTitle[i].c_str(), -1, &key, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    // The bubble's font must not stay selected in the context, as a selected font can't be deleted
    // with the Bubble.
    SelectObject(dc, oldFont);
    int border = b->critical ? Scale(3) : 1;
    HBRUSH frame = CreateSolidBrush(b->critical ? RGB(200, 0, 0) : RGB(20, 60, 140));
    // FrameRect draws a frame one pixel wide, so a thick border is several, each one pixel further
    // in. It comes last, to lie over the title and keys.
    for (int i = 0; i < border; ++i)
    {
        RECT edge = {rc.left + i, rc.top + i, rc.right - i, rc.bottom - i};
        FrameRect(dc, &edge, frame);
    }
    DeleteObject(frame);
}

void Refresh();

// A soft key was lifted on: the command goes to the sink window, then the key's flags say
// what becomes of the notice.
void FireKey(Bubble* b, int index)
{
    if (index < 0 || index >= b->keyCount)
        return;
    SOFTKEYCMD cmd = b->keyCmd[index];
    // Posted, not sent, so a busy program can't hold up the shell thread. Only the low word of the
    // command goes out; a high word and lParam of 0 make it look like a menu command.
    if (b->sink)
        PostMessageW(b->sink, WM_COMMAND, MAKEWPARAM(LOWORD(cmd.wpCmd), 0), 0);
    // Tested first, so this flag wins when a key also has the hide flag.
    if (cmd.grfFlags & NOTIF_SOFTKEY_FLAGS_STAYOPEN)
        return;
    {
        Guard guard;
        for (size_t i = 0; i < s_notices.size(); ++i)
        {
            Notice& n = s_notices[i];
            // The notice is looked up again by its pair, since a caller may have removed it while
            // the bubble was up; then nothing matches and only the refresh follows.
            if (n.id != b->id || !IsEqualCLSID(n.clsid, b->clsid))
                continue;
            // Hiding leaves the notice in the list, so its icon stays in the tray and can be
            // tapped. Without the flag the notice is dismissed for good, and its icon with it.
            if (cmd.grfFlags & NOTIF_SOFTKEY_FLAGS_HIDE)
                n.popped = false;
            else
            {
                if (n.icon)
                    DestroyIcon(n.icon);
                s_notices.erase(s_notices.begin() + i);
            }
            break;
        }
    }
    // Refresh may delete the Bubble that b points to, so nothing may use b after this. It is
    // called outside the guarded block, since it works on windows and takes the lock itself.
    Refresh();
}

LRESULT CALLBACK BubbleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Bubble* b = s_pBubble;
    switch (msg)
    {
    case WM_MOUSEACTIVATE:
        // Keeps activation, and so the keyboard focus, with the program when the bubble is tapped.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        // Claims the background is erased; WM_PAINT covers the whole window, so erasing first
        // would only flicker.
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (b)
        {
            RECT rc;
            GetClientRect(hwnd, &rc);
            HDC mem = CreateCompatibleDC(dc);
            // Everything is drawn into this bitmap and copied over in one step, so no half-painted
            // bubble is seen.
            HBITMAP bitmap = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
            HGDIOBJ old = SelectObject(mem, bitmap);
            PaintBubble(hwnd, mem, b);
            BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteObject(bitmap);
            DeleteDC(mem);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    {
        if (!b)
            return 0;
        // Read as signed values: while the mouse is captured it may be left of or above the
        // window, where the coordinates are negative.
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        int hit = -1;
        for (int i = 0; i < b->keyCount; ++i)
        {
            RECT key = KeyRectClient(hwnd, i, b->keyCount);
            if (PtInRect(&key, pt))
                hit = i;
        }
        if (msg == WM_LBUTTONDOWN)
        {
            b->pressed = hit;
            // With the mouse captured, the button's release arrives here even when it happens
            // outside the window.
            if (hit >= 0)
                SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        int pressed = b->pressed;
        // Cleared before FireKey, after which b may be gone.
        b->pressed = -1;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        // A key fires only when the button goes up on the key it went down on; sliding off cancels
        // it.
        if (pressed >= 0 && pressed == hit)
            FireKey(b, hit);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- The tray icon: one cell per living notice, near the top of the screen ----

int TrayCell() { return Scale(20); }

LRESULT CALLBACK TrayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        Gradient(dc, rc, RGB(92, 98, 110), RGB(18, 20, 26));
        // The handles are copied under the lock and drawn without it, so callers don't wait for
        // the painting. Cells follow the order of s_notices, which the tap handler below relies on
        // to find the notice.
        std::vector<HICON> icons;
        {
            Guard guard;
            for (const Notice& n : s_notices)
                icons.push_back(n.icon);
        }
        int side = Scale(16);
        for (size_t i = 0; i < icons.size(); ++i)
            if (icons[i])
                DrawIconEx(dc, static_cast<int>(i) * TrayCell() + (TrayCell() - side) / 2, (TrayCell() - side) / 2,
                           icons[i], side, side, 0, nullptr, DI_NORMAL);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONUP:
    {
        // A tap on a waiting notice's icon brings its bubble up again.
        int index = static_cast<short>(LOWORD(lParam)) / TrayCell();
        {
            Guard guard;
            // The list may have become shorter since the tray was last drawn, so the cell is
            // checked against the list as it is now.
            if (index < 0 || index >= static_cast<int>(s_notices.size()))
                return 0;
            // Exactly one notice is left popped, so Refresh can't choose another.
            for (size_t i = 0; i < s_notices.size(); ++i)
                s_notices[i].popped = static_cast<int>(i) == index;
            // A new serial makes Refresh build the bubble again and restart its time, even if this
            // notice is the one already shown.
            s_notices[index].serial = ++s_serial;
        }
        Refresh();
        return 0;
    }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Brings the windows in line with the notices. Shell thread only.
void Refresh()
{
    // Filled with a full copy under the lock, so the slow work of parsing, decoding and layout
    // runs without holding callers up.
    Notice shown = {};
    bool any = false, popped = false;
    size_t count = 0;
    {
        Guard guard;
        count = s_notices.size();
        any = count > 0;
        // Searched from the end, so of several popped notices the one added last is shown. A
        // notice that was replaced keeps its old place in the list.
        for (auto it = s_notices.rbegin(); it != s_notices.rend(); ++it)
            if (it->popped)
            {
                shown = *it;
                popped = true;
                break;
            }
    }
    // The tray.
    if (any)
    {
        RECT wa = WorkArea();
        // One cell for each notice, waiting or shown. The window's right edge stays put and the
        // tray grows to the left.
        int width = static_cast<int>(count) * TrayCell();
        if (!s_tray)
            s_tray = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTrayClass, L"", WS_POPUP, 0, 0,
                                     1, 1, nullptr, nullptr, s_instance, nullptr);
        SetWindowPos(s_tray, HWND_TOPMOST, wa.right - Scale(70) - width, wa.top, width, TrayCell(),
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
        InvalidateRect(s_tray, nullptr, FALSE);
    }
    else if (s_tray)
    {
        DestroyWindow(s_tray);
        s_tray = nullptr;
    }
    // The bubble.
    if (!popped)
    {
        if (s_bubble)
        {
            // The timer belongs to the host window and would outlive the bubble, so it has to be
            // stopped by hand.
            KillTimer(s_host, kDurationTimer);
            DestroyWindow(s_bubble);
            s_bubble = nullptr;
        }
        delete s_pBubble;
        s_pBubble = nullptr;
        // The published values change together under one lock, so a test can't see a new window
        // with the old text.
        Guard guard;
        s_shownBubble = nullptr;
        s_shownTray = s_tray;
        s_bubbleText.clear();
        s_imagesLoaded = s_imagesRefused = 0;
        for (KeyPlace& k : s_keyPlaces)
            k.present = false;
        return;
    }
    Bubble* b = s_pBubble;
    // An equal serial means the text and keys are as they were laid out. The bubble then stays,
    // with its timer running on; only the icon handle, which an update may have replaced, and the
    // critical look are taken over.
    bool same = b && b->serial == shown.serial && b->id == shown.id && IsEqualCLSID(b->clsid, shown.clsid);
    if (same)
    {
        // Only the icon or the flags changed.
        b->icon = shown.icon;
        b->critical = (shown.flags & SHNF_CRITICAL) != 0;
        InvalidateRect(s_bubble, nullptr, FALSE);
        Guard guard;
        s_shownTray = s_tray;
        return;
    }
    b = new Bubble();
    b->clsid = shown.clsid;
    b->id = shown.id;
    b->serial = shown.serial;
    b->critical = (shown.flags & SHNF_CRITICAL) != 0;
    b->icon = shown.icon;
    b->title = shown.title;
    b->sink = shown.sink;
    // Keys without a title are skipped and the rest move up. If only the second has one, it
    // becomes key 0 and fills the whole strip.
    for (int i = 0; i < NOTIF_NUM_SOFTKEYS; ++i)
        if (!shown.keyTitle[i].empty())
        {
            b->keyTitle[b->keyCount] = shown.keyTitle[i];
            b->keyCmd[b->keyCount] = shown.keyCmd[i];
            ++b->keyCount;
        }
    Parse(shown.html, b->body);
    RECT wa = WorkArea();
    int margin = Scale(4);
    int width = wa.right - wa.left - 2 * margin;
    HDC dc = GetDC(nullptr);
    LayOut(dc, b->body, width - 2 * Pad(), b->normal, b->bold, b->layout);
    ReleaseDC(nullptr, dc);
    int height = TitleHeight() + 2 * Pad() + b->layout.height + (b->keyCount ? KeysHeight() : 0);
    // Above the program's soft-key bar, never taller than most of the screen.
    int bottom = wa.bottom - ZavShellGetMenuBarHeight() - margin;
    // For a work area starting at 0 and a bottom of 290 the limit is 217. Lines beyond it are left
    // out by PaintBubble; there is no scrolling.
    int maxHeight = (bottom - wa.top) * 3 / 4;
    if (height > maxHeight)
        height = maxHeight;
    // The old bubble goes only once the new one is complete. No paint can come in between, as
    // messages are handled on this same thread.
    delete s_pBubble;
    s_pBubble = b;
    if (!s_bubble)
        s_bubble = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kBubbleClass, L"", WS_POPUP, 0, 0,
                                   1, 1, nullptr, nullptr, s_instance, nullptr);
    SetWindowPos(s_bubble, HWND_TOPMOST, wa.left + margin, bottom - height, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(s_bubble, nullptr, FALSE);
    KillTimer(s_host, kDurationTimer);
    // A duration of 10 gives 10000 milliseconds. The timer starts anew whenever the bubble is
    // rebuilt.
    if (shown.duration != static_cast<DWORD>(-1) && shown.duration > 0)
        SetTimer(s_host, kDurationTimer, shown.duration * 1000, nullptr);
    Guard guard;
    s_shownBubble = s_bubble;
    s_shownTray = s_tray;
    s_bubbleText = LayoutText(b->layout);
    s_imagesLoaded = static_cast<int>(b->body.images.size());
    s_imagesRefused = b->body.refused;
    for (int i = 0; i < NOTIF_NUM_SOFTKEYS; ++i)
    {
        s_keyPlaces[i].present = i < b->keyCount;
        if (i < b->keyCount)
        {
            // Has to follow SetWindowPos, since the rectangle is taken from the window's final
            // client area before it is turned into screen coordinates.
            RECT key = KeyRectClient(s_bubble, i, b->keyCount);
            MapWindowPoints(s_bubble, nullptr, reinterpret_cast<POINT*>(&key), 2);
            s_keyPlaces[i].rc = key;
        }
    }
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kMsgRefresh)
    {
        Refresh();
        return 0;
    }
    if (msg == WM_TIMER && wParam == kDurationTimer)
    {
        // The bubble's time is up: it waits in the tray.
        KillTimer(hwnd, kDurationTimer);
        // Only the popped flag goes, so the notice and its icon remain. If another notice is still
        // marked popped, the Refresh below shows that one next.
        if (s_pBubble)
        {
            Guard guard;
            for (Notice& n : s_notices)
                if (n.id == s_pBubble->id && IsEqualCLSID(n.clsid, s_pBubble->clsid))
                    n.popped = false;
        }
        Refresh();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Lives in EnsureThread's stack frame, so ShellThread must not touch it after setting the ready
// event.
struct ThreadStart
{
    HDESK desktop;
    HANDLE ready;
};

DWORD WINAPI ShellThread(void* parameter)
{
    ThreadStart* start = static_cast<ThreadStart*>(parameter);
    // Has to come before anything that makes a window on this thread: SetThreadDesktop fails once
    // the thread has one, and the COM start-up below may create one.
    if (start->desktop)
        SetThreadDesktop(start->desktop);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(&s_wic));
    WNDCLASSW wc = {};
    wc.hInstance = s_instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = kHostClass;
    RegisterClassW(&wc);
    wc.lpfnWndProc = BubbleProc;
    wc.lpszClassName = kBubbleClass;
    RegisterClassW(&wc);
    wc.lpfnWndProc = TrayProc;
    wc.lpszClassName = kTrayClass;
    RegisterClassW(&wc);
    // Never shown; it exists to receive the refresh message and the timer.
    s_host = CreateWindowExW(0, kHostClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, s_instance, nullptr);
    // Set after s_host has its value, so the waiting thread finds it. It is set even when the
    // window could not be made, so that the caller is not kept waiting for nothing.
    SetEvent(start->ready);
    MSG msg;
    // This loop has to keep running: messages sent by other threads are delivered while
    // GetMessageW waits, and RefreshWindows blocks until they are answered.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

// Starts the shell thread on the desktop of the window that will get the commands (the
// program's), so the bubble appears where the program is.
bool EnsureThread(HWND sink)
{
    // Held through the whole start, so two first callers can't start two threads.
    Guard guard;
    if (s_host)
        return true;
    // The result is 0 for a window that no longer exists; the caller's own desktop is then used,
    // as it is when there is no sink.
    DWORD thread = sink ? GetWindowThreadProcessId(sink, nullptr) : GetCurrentThreadId();
    ThreadStart start = {GetThreadDesktop(thread ? thread : GetCurrentThreadId()), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    s_thread = CreateThread(nullptr, 0, ShellThread, &start, 0, nullptr);
    if (s_thread)
        WaitForSingleObject(start.ready, 10000);
    CloseHandle(start.ready);
    // Judged by the window and not by the wait, so a thread that ran but could not create its host
    // counts as a failure.
    return s_host != nullptr;
}

// Returns after the shell thread has finished its Refresh, so callers can read the windows and the
// published text at once. Call it without s_lock held.
void RefreshWindows()
{
    if (s_host)
        SendMessageW(s_host, kMsgRefresh, 0, 0);
}

void Record(wchar_t op, DWORD id, DWORD flags, LRESULT result, const SHNOTIFICATIONDATA* data)
{
    ZavShellNotifyCall call = {};
    call.tick = GetTickCount();
    call.op = op;
    call.id = id;
    call.flags = flags;
    call.result = result;
    // Strings and keys are read for an add alone; an update records just its icon. Callers pass
    // null for data when the structure was not accepted.
    if (data && (op == L'A' || op == L'U'))
    {
        call.icon = data->hicon;
        if (op == L'A')
        {
            for (int i = 0; i < NOTIF_NUM_SOFTKEYS; ++i)
            {
                // A key without a title is recorded as command 0. Titles are cut to fit their
                // arrays, 31 characters here and 63 for the notice's title.
                call.keys[i] = data->rgskn[i].pszTitle ? data->rgskn[i].skc.wpCmd : 0;
                if (data->rgskn[i].pszTitle)
                    lstrcpynW(call.keyTitles[i], data->rgskn[i].pszTitle, 32);
            }
            if (data->pszTitle)
                lstrcpynW(call.title, data->pszTitle, 64);
        }
    }
    {
        Guard guard;
        if (s_record.size() < kRecordLimit)
            s_record.push_back(call);
    }
    static const struct
    {
        wchar_t op;
        const wchar_t* name;
    } kNames[] = {{L'A', L"SHNotificationAdd"}, {L'U', L"SHNotificationUpdate"}, {L'R', L"SHNotificationRemove"},
                  {L'G', L"SHNotificationGetData"}};
    const wchar_t* name = L"?";
    for (const auto& n : kNames)
        if (n.op == op)
            name = n.name;
    wchar_t line[160];
    swprintf(line, 160, L"aygshell: %ls id %lu flags 0x%lX keys %u/%u title \"%ls\" -> %ld\n", name,
             static_cast<unsigned long>(id), static_cast<unsigned long>(flags), static_cast<unsigned>(call.keys[0]),
             static_cast<unsigned>(call.keys[1]), call.title, static_cast<long>(result));
    OutputDebugStringW(line);
}

// Null becomes an empty string, so to Refresh a key with no title and one with an empty title are
// the same.
std::wstring Copy(LPCWSTR text)
{
    return text ? std::wstring(text) : std::wstring();
}

// The caller must hold s_lock and may use the pointer only while it does, as adding or removing a
// notice moves the elements.
Notice* FindNotice(const CLSID& clsid, DWORD id)
{
    for (Notice& n : s_notices)
        if (n.id == id && IsEqualCLSID(n.clsid, clsid))
            return &n;
    return nullptr;
}

// The block comes from LocalAlloc and belongs to whoever receives it, to be freed with LocalFree;
// null when there is no memory.
wchar_t* LocalCopy(const std::wstring& text)
{
    wchar_t* block = static_cast<wchar_t*>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(wchar_t)));
    if (block)
        lstrcpyW(block, text.c_str());
    return block;
}

} // namespace

// Has to run before any other function here, since they all enter s_lock. Further calls set the
// instance again but leave the lock as it is.
void ZavShellNotifyInit(HINSTANCE instance)
{
    s_instance = instance;
    if (!s_lockReady)
    {
        InitializeCriticalSection(&s_lock);
        s_lockReady = true;
    }
}

LRESULT WINAPI SHNotificationAdd(SHNOTIFICATIONDATA* data)
{
    if (!data || data->cbStruct != sizeof(SHNOTIFICATIONDATA))
    {
        Record(L'A', data ? data->dwID : 0, data ? data->grfFlags : 0, ERROR_INVALID_PARAMETER, nullptr);
        return ERROR_INVALID_PARAMETER;
    }
    Notice n;
    n.clsid = data->clsid;
    n.id = data->dwID;
    n.priority = data->npPriority;
    n.duration = data->csDuration;
    n.flags = data->grfFlags;
    // Copied so that the caller may destroy its own icon as soon as the call returns.
    n.icon = data->hicon ? CopyIcon(data->hicon) : nullptr;
    n.sink = data->hwndSink;
    n.html = Copy(data->pszHTML);
    n.title = Copy(data->pszTitle);
    n.lParam = data->lParam;
    for (int i = 0; i < NOTIF_NUM_SOFTKEYS; ++i)
    {
        n.keyTitle[i] = Copy(data->rgskn[i].pszTitle);
        n.keyCmd[i] = data->rgskn[i].skc;
    }
    n.todayKey = Copy(data->pszTodaySK);
    n.todayExec = Copy(data->pszTodayExec);
    n.popped = !(data->grfFlags & SHNF_STRAIGHTTOTRAY);
    // The thread comes first: if it can't be started, the notice is not stored and the copied icon
    // is destroyed below.
    LRESULT result = EnsureThread(data->hwndSink) ? ERROR_SUCCESS : ERROR_OUTOFMEMORY;
    if (result == ERROR_SUCCESS)
    {
        Guard guard;
        n.serial = ++s_serial;
        // Adding a known pair again replaces the notice where it stands, so its tray cell keeps
        // its place. The old icon is freed first, as the assignment overwrites its handle; the new
        // one then belongs to the list.
        if (Notice* old = FindNotice(n.clsid, n.id))
        {
            if (old->icon)
                DestroyIcon(old->icon);
            *old = n;
        }
        else
            s_notices.push_back(n);
    }
    else if (n.icon)
        DestroyIcon(n.icon);
    Record(L'A', data->dwID, data->grfFlags, result, data);
    RefreshWindows();
    return result;
}

LRESULT WINAPI SHNotificationUpdate(DWORD mask, SHNOTIFICATIONDATA* data)
{
    if (!data)
    {
        Record(L'U', 0, mask, ERROR_INVALID_PARAMETER, nullptr);
        return ERROR_INVALID_PARAMETER;
    }
    LRESULT result = ERROR_SUCCESS;
    {
        Guard guard;
        Notice* n = FindNotice(data->clsid, data->dwID);
        if (!n)
            result = ERROR_NOT_FOUND;
        else
        {
            // Set for changes to what was parsed and laid out. Only those give a new serial, and
            // with it a rebuilt bubble and a fresh timer; a new icon, priority, duration or flags
            // do not.
            bool content = false;
            if (mask & SHNUM_PRIORITY)
                n->priority = data->npPriority;
            if (mask & SHNUM_DURATION)
                n->duration = data->csDuration;
            if (mask & SHNUM_ICON)
            {
                if (n->icon)
                    DestroyIcon(n->icon);
                n->icon = data->hicon ? CopyIcon(data->hicon) : nullptr;
            }
            if (mask & SHNUM_HTML)
            {
                n->html = Copy(data->pszHTML);
                content = true;
            }
            if (mask & SHNUM_TITLE)
            {
                n->title = Copy(data->pszTitle);
                content = true;
            }
            // SHNUM_SOFTKEYS replaces titles and commands, SHNUM_SOFTKEYCMDS by itself only the
            // commands.
            if (mask & (SHNUM_SOFTKEYS | SHNUM_SOFTKEYCMDS))
            {
                for (int i = 0; i < NOTIF_NUM_SOFTKEYS; ++i)
                {
                    if (mask & SHNUM_SOFTKEYS)
                        n->keyTitle[i] = Copy(data->rgskn[i].pszTitle);
                    n->keyCmd[i] = data->rgskn[i].skc;
                }
                content = true;
            }
            if (mask & SHNUM_TODAYKEY)
                n->todayKey = Copy(data->pszTodaySK);
            if (mask & SHNUM_TODAYEXEC)
                n->todayExec = Copy(data->pszTodayExec);
            // Doesn't touch popped, so changing the flags neither sends a bubble to the tray nor
            // brings one up; that is decided when the notice is added.
            if (mask & SHNUM_FLAGS)
                n->flags = data->grfFlags;
            if (content)
                n->serial = ++s_serial;
        }
    }
    Record(L'U', data->dwID, mask, result, data);
    RefreshWindows();
    return result;
}

LRESULT WINAPI SHNotificationRemove(const CLSID* clsid, DWORD id)
{
    // Also the answer for a null clsid, as no notice can match it.
    LRESULT result = ERROR_NOT_FOUND;
    if (clsid)
    {
        Guard guard;
        for (size_t i = 0; i < s_notices.size(); ++i)
        {
            if (s_notices[i].id == id && IsEqualCLSID(s_notices[i].clsid, *clsid))
            {
                if (s_notices[i].icon)
                    DestroyIcon(s_notices[i].icon);
                s_notices.erase(s_notices.begin() + i);
                result = ERROR_SUCCESS;
                break;
            }
        }
    }
    Record(L'R', id, 0, result, nullptr);
    RefreshWindows();
    return result;
}

LRESULT WINAPI SHNotificationGetData(const CLSID* clsid, DWORD id, SHNOTIFICATIONDATA* data)
{
    LRESULT result = ERROR_SUCCESS;
    if (!clsid || !data)
        result = ERROR_INVALID_PARAMETER;
    else
    {
        Guard guard;
        const Notice* n = FindNotice(*clsid, id);
        if (!n)
            result = ERROR_NOT_FOUND;
        else
        {
            // Whatever is not filled in below reads as zero or null.
            ZeroMemory(data, sizeof(*data));
            data->cbStruct = sizeof(*data);
            data->dwID = n->id;
            data->npPriority = n->priority;
            data->csDuration = n->duration;
            // The notice's own handle, not a copy: the caller must not destroy it, and it ends
            // with the notice or its next icon change.
            data->hicon = n->icon;
            data->grfFlags = n->flags;
            data->clsid = n->clsid;
            data->hwndSink = n->sink;
            // The two strings are fresh LocalAlloc blocks that the caller owns, so they outlast
            // the notice.
            data->pszHTML = LocalCopy(n->html);
            data->pszTitle = LocalCopy(n->title);
            data->lParam = n->lParam;
            for (int i = 0; i < NOTIF_NUM_SOFTKEYS; ++i)
                data->rgskn[i].skc = n->keyCmd[i];
        }
    }
    Record(L'G', id, 0, result, nullptr);
    return result;
}

int WINAPI ZavShellGetNotifyRecord(ZavShellNotifyCall* out, int capacity)
{
    Guard guard;
    // The full number is returned whatever the capacity: with 5 calls recorded and room for 3,
    // three are written and 5 comes back. A capacity of 0 just asks for the count.
    int n = static_cast<int>(s_record.size());
    for (int i = 0; i < n && i < capacity; ++i)
        out[i] = s_record[i];
    return n;
}

void WINAPI ZavShellClearNotifyRecord()
{
    Guard guard;
    s_record.clear();
}

HWND WINAPI ZavShellGetBubbleWindow()
{
    Guard guard;
    return s_shownBubble;
}

HWND WINAPI ZavShellGetTrayWindow()
{
    Guard guard;
    return s_shownTray;
}

int WINAPI ZavShellGetBubbleText(wchar_t* out, int capacity)
{
    Guard guard;
    // Writes at most capacity - 1 characters and the terminator. The return value is the full
    // length without the terminator, so a caller can tell when the text was cut.
    if (out && capacity > 0)
        lstrcpynW(out, s_bubbleText.c_str(), capacity);
    return static_cast<int>(s_bubbleText.size());
}

// The index counts the keys as shown, not the notice's key slots, because Refresh closes the gaps
// left by untitled keys. The rectangle may be null when the caller only wants to know whether the
// key is there.
BOOL WINAPI ZavShellGetBubbleKeyRect(int index, RECT* screenRect)
{
    Guard guard;
    if (index < 0 || index >= NOTIF_NUM_SOFTKEYS || !s_keyPlaces[index].present || !s_shownBubble)
        return FALSE;
    if (screenRect)
        *screenRect = s_keyPlaces[index].rc;
    return TRUE;
}

// Both counts are for the bubble now shown, and are 0 when there is none.
int WINAPI ZavShellGetBubbleImageCount(int* refused)
{
    Guard guard;
    if (refused)
        *refused = s_imagesRefused;
    return s_imagesLoaded;
}
