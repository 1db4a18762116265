/*
 * Keeps the message window's options in memory between reading them from the settings store and
 * writing them back. Construction sets the defaults and then lays the stored values over them;
 * destruction saves the whole record. Load and Save use the same keys, so a key renamed in one
 * must be renamed in the other. Fonts are kept and stored as unscaled descriptions, and the GDI
 * handles made from them by CreateFonts belong to the record, which deletes them.
 */
#include "MessageWindowSettings.h"
#include "LogItems.h"
#include "CoreServices.h"
#include "SettingsStore.h"
#include "ServiceGuids.h"
#include "GlobalSettings.h"
#include "ProgramTexts.h"
#include "HIDPI.h"
#include <string.h>
#include <initializer_list>

// Fonts are stored as raw LOGFONTW bytes: five 4-byte fields, eight single bytes and 32 two-byte
// characters, 20 + 8 + 64 = 92. A build with another layout stops here instead of misreading
// stored blobs.
static_assert(sizeof(LOGFONTW) == CMessageWindowSettings::kFontBlobSize, "stored font layout");

namespace
{

// The height is unscaled; MakeFont fits it to the screen. Being positive, it means cell height to
// GDI, not character height.
LOGFONTW DefaultFont(int height, int weight)
{
    LOGFONTW font;
    memset(&font, 0, sizeof(font));
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    wcscpy(font.lfFaceName, L"Tahoma");
    return font;
}

// Typed access to the store's GUID_Gui values. It borrows the store pointer and does not test it,
// so callers check for null first.
class CStoreIo
{
public:
    explicit CStoreIo(Services::CSettingsStore* store) : m_pStore(store) {}

    // Returns the stored byte as it is, not reduced to 0 or 1, which lets the soft-key actions use
    // it too.
    int Flag(const wchar_t* key, int fallback)
    {
        unsigned char value = 0;
        return m_pStore->GetByte(GUID_Gui, CZavString(key), &value) ? value : fallback;
    }
    unsigned int DWord(const wchar_t* key, unsigned int fallback)
    {
        unsigned int value = 0;
        return m_pStore->GetDWord(GUID_Gui, CZavString(key), &value) ? value : fallback;
    }
    void Font(const wchar_t* key, LOGFONTW& font, const LOGFONTW& fallback)
    {
        LOGFONTW read;
        unsigned int size = sizeof(read);
        // Only a whole description counts; a shorter blob would leave the rest undefined.
        if (m_pStore->GetBlob(GUID_Gui, CZavString(key), &read, &size) && size == sizeof(read))
        {
            // A stored face name may fill all 32 characters; the forced terminator keeps string
            // functions inside the array.
            read.lfFaceName[LF_FACESIZE - 1] = 0;
            font = read;
        }
        else
            font = fallback;
    }

    // Only the low byte is stored, so values must stay within 0 to 255: 256 would be read back as
    // 0.
    void SetFlag(const wchar_t* key, unsigned int value)
    {
        unsigned char low = static_cast<unsigned char>(value & 0xFF);
        m_pStore->SetByte(GUID_Gui, CZavString(key), &low);
    }
    void SetDWord(const wchar_t* key, unsigned int value) { m_pStore->SetDWord(GUID_Gui, CZavString(key), &value); }
    void SetFont(const wchar_t* key, const LOGFONTW& font)
    {
        unsigned int size = sizeof(font);
        m_pStore->SetBlob(GUID_Gui, CZavString(key), &font, &size);
    }

private:
    Services::CSettingsStore* m_pStore;
};

unsigned int Clamp(unsigned int value, unsigned int low, unsigned int high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

CMessageWindowSettings::CMessageWindowSettings() : m_bExplicitStore(false), m_pStore(nullptr)
{
    // DeleteFonts deletes whatever is not null, so the handles must be cleared before it can run.
    m_hHeadFont = m_hHead2Font = m_hTextFont = m_hEditFont = nullptr;
    Load();
}

CMessageWindowSettings::CMessageWindowSettings(Services::CSettingsStore* store)
    : m_bExplicitStore(true), m_pStore(store)
{
    m_hHeadFont = m_hHead2Font = m_hTextFont = m_hEditFont = nullptr;
    Load();
}

CMessageWindowSettings::~CMessageWindowSettings()
{
    // Comes first, while the record and its fonts are still intact.
    ForgetLogSettings(this);
    DeleteFonts();
    Save();
}

// The flag decides, not the pointer: a null store given explicitly means no store and does not
// fall back to the registered one. The registered store is looked up on each call, so it must
// still be available at destruction for the options to be saved.
Services::CSettingsStore* CMessageWindowSettings::Store() const
{
    if (m_bExplicitStore)
        return m_pStore;
    return static_cast<Services::CSettingsStore*>(g_ServicesManager.GetService(GUID_SettingsStore));
}

// Load repeats these values as its fallbacks; a default has to be changed in both places.
void CMessageWindowSettings::SetDefaults()
{
    m_bShowNames = 1;
    m_bShowTime = 0;
    m_bMsgFromNewLine = 0;
    m_strYourName = CZavString(L"I");
    m_headFont = DefaultFont(12, FW_BOLD);
    m_head2Font = DefaultFont(12, FW_NORMAL);
    m_textFont = DefaultFont(14, FW_NORMAL);
    m_nMaxLine = 3;
    m_bShowSendButton = 1;
    m_bSendOnEnter = 1;
    m_bTypingNotify = 1;
    m_editFont = DefaultFont(14, FW_NORMAL);
    m_nSmiliesNum = 10;
    m_bCompactPicker = 0;
    m_bShowToolbar = 1;
    m_bShowToolbarSmilies = 1;
    m_bShowToolbarSend = 0;
    m_bSendRepliesImmediately = 0;
    m_bRepliesInContextMenu = 1;
    ResetReplies();
    m_bCaretLeftRight = 1;
    m_bCaretUpDown = 1;
    m_bVolumeForScroll = 1;
    m_nLeftSoftKey = 3;
    m_nRightSoftKey = 2;
}

void CMessageWindowSettings::Load()
{
    // Done before the store is looked up, so the record is complete even without one.
    SetDefaults();
    Services::CSettingsStore* store = Store();
    if (!store)
        return;
    CStoreIo io(store);
    m_bShowNames = io.Flag(L"MWShowNames", 1);
    m_bShowTime = io.Flag(L"MWShowTime", 0);
    m_bMsgFromNewLine = io.Flag(L"MWMsgFromNewl", 0);
    if (!store->GetString(GUID_Gui, CZavString(L"MWYourName"), m_strYourName))
        m_strYourName = CZavString(L"I");
    io.Font(L"MWHeadFont", m_headFont, DefaultFont(12, FW_BOLD));
    io.Font(L"MWHead2Font", m_head2Font, DefaultFont(12, FW_NORMAL));
    io.Font(L"MWTextFont", m_textFont, DefaultFont(14, FW_NORMAL));
    // The input grows 1 to 5 lines; the logs keep 0 to 99 animated smilies.
    m_nMaxLine = Clamp(io.DWord(L"MWMaxLine", 3), 1, 5);
    m_bShowSendButton = io.Flag(L"MWShowSB", 1);
    m_bSendOnEnter = io.Flag(L"MWSendOnEnter", 1);
    m_bTypingNotify = io.Flag(L"MWTypingNotify", 1);
    io.Font(L"MWEditFont", m_editFont, DefaultFont(14, FW_NORMAL));
    m_nSmiliesNum = Clamp(io.DWord(L"MWSmiliesNum", 10), 0, 99);
    m_bCompactPicker = io.Flag(L"MWDlgCompactMode", 0);
    m_bShowToolbar = io.Flag(L"MWShowTB", 1);
    m_bShowToolbarSmilies = io.Flag(L"MWShowTBSmaily", 1);
    m_bShowToolbarSend = io.Flag(L"MWShowTBSend", 0);
    m_bSendRepliesImmediately = io.Flag(L"MWSendRepliesImmediately", 0);
    m_bRepliesInContextMenu = io.Flag(L"MWRepliesInContextMenu", 1);
    // ResetReplies replaces the array, so nothing from a failed read stays in it.
    if (!ReadStringList(store, &GUID_Gui, CZavString(L"MWReplies"), m_replies))
        ResetReplies();
    m_bCaretLeftRight = io.Flag(L"MWCaretLeftRight", 1);
    m_bCaretUpDown = io.Flag(L"MWCaretUpDown", 1);
    m_bVolumeForScroll = io.Flag(L"MWVolumeForScroll", 1);
    // Not clamped, unlike the two counts: a value above 5 stays in the field, and the settings
    // page shows no selection for it.
    m_nLeftSoftKey = io.Flag(L"MWLeftSK", 3);
    m_nRightSoftKey = io.Flag(L"MWRightSK", 2);
}

// Writes every option, changed or not. After the first save the stored values therefore win over
// any default changed later.
void CMessageWindowSettings::Save()
{
    Services::CSettingsStore* store = Store();
    if (!store)
        return;
    CStoreIo io(store);
    io.SetFlag(L"MWShowNames", m_bShowNames);
    io.SetFlag(L"MWShowTime", m_bShowTime);
    io.SetFlag(L"MWMsgFromNewl", m_bMsgFromNewLine);
    store->SetString(GUID_Gui, CZavString(L"MWYourName"), &m_strYourName);
    io.SetFont(L"MWHeadFont", m_headFont);
    io.SetFont(L"MWHead2Font", m_head2Font);
    io.SetFont(L"MWTextFont", m_textFont);
    io.SetDWord(L"MWMaxLine", m_nMaxLine);
    io.SetFlag(L"MWShowSB", m_bShowSendButton);
    io.SetFlag(L"MWSendOnEnter", m_bSendOnEnter);
    io.SetFlag(L"MWTypingNotify", m_bTypingNotify);
    io.SetFont(L"MWEditFont", m_editFont);
    io.SetDWord(L"MWSmiliesNum", m_nSmiliesNum);
    io.SetFlag(L"MWDlgCompactMode", m_bCompactPicker);
    io.SetFlag(L"MWShowTB", m_bShowToolbar);
    io.SetFlag(L"MWShowTBSmaily", m_bShowToolbarSmilies);
    io.SetFlag(L"MWShowTBSend", m_bShowToolbarSend);
    io.SetFlag(L"MWSendRepliesImmediately", m_bSendRepliesImmediately);
    io.SetFlag(L"MWRepliesInContextMenu", m_bRepliesInContextMenu);
    WriteStringList(store, &GUID_Gui, CZavString(L"MWReplies"), m_replies);
    io.SetFlag(L"MWCaretLeftRight", m_bCaretLeftRight);
    io.SetFlag(L"MWCaretUpDown", m_bCaretUpDown);
    io.SetFlag(L"MWVolumeForScroll", m_bVolumeForScroll);
    io.SetFlag(L"MWLeftSK", m_nLeftSoftKey);
    io.SetFlag(L"MWRightSK", m_nRightSoftKey);
}

// The texts are taken in the language current at this call and saved as plain strings, so a later
// change of language does not translate them.
void CMessageWindowSettings::ResetReplies()
{
    m_replies = CZavArray<CZavString>(10);
    for (int id = 154; id <= 156; ++id)
        m_replies.Add(GetProgramText(id));
}

// The sign is taken off first so that halves round away from zero either way: 14 at 120 dpi gives
// (1680 + 48) / 96 = 18, and -14 gives -18. It is put back because GDI reads negative heights as
// character height.
int CMessageWindowSettings::ScaleHeight(int height, int dpi)
{
    long long magnitude = height < 0 ? -static_cast<long long>(height) : height;
    long long scaled = (magnitude * dpi + 48) / 96;
    if (scaled > 0x7FFFFFFFLL)
        scaled = 0x7FFFFFFFLL;
    return static_cast<int>(height < 0 ? -scaled : scaled);
}

// The caller owns the returned font and deletes it; it is null when GDI can't make one.
HFONT CMessageWindowSettings::MakeFont(const LOGFONTW& description)
{
    LOGFONTW font = description;
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    // The program's own dpi value wins; the screen is asked only when that value is not positive.
    int dpi = g_HIDPI_LogPixelsY;
    if (dpi <= 0)
    {
        HDC screen = GetDC(nullptr);
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    font.lfHeight = ScaleHeight(font.lfHeight, dpi);
    return CreateFontIndirectW(&font);
}

// Clearing each handle makes a second call harmless. Anything still drawing with these fonts must
// let them go first.
void CMessageWindowSettings::DeleteFonts()
{
    for (HFONT* font : {&m_hHeadFont, &m_hHead2Font, &m_hTextFont, &m_hEditFont})
    {
        if (*font)
            DeleteObject(*font);
        *font = nullptr;
    }
}

// Construction and Load make no fonts, so the handles stay null until this runs. It must run again
// after a description changes, and users of the old handles must then take the new ones.
void CMessageWindowSettings::CreateFonts()
{
    DeleteFonts();
    m_hHeadFont = MakeFont(m_headFont);
    m_hHead2Font = MakeFont(m_head2Font);
    m_hTextFont = MakeFont(m_textFont);
    m_hEditFont = MakeFont(m_editFont);
}
