// The options pages over the alerts and interface parts of the global settings record: the
// installed packs, skins and languages, and the two editors whose results wait for the store.
#include "OptionsPages.h"
#include <commctrl.h>
#include "OptionsDlgRes.h"
#include "ProgramTexts.h"
#include "AlertsDlg.h"
#include "SkinColorsDlg.h"

namespace
{
const int kTitleAlerts = 50, kTitleInterface = 51;
const int kImageAlerts = 51, kImageInterface = 52;
// These are the ends of the volume bar. The store step uses them as well, to work out where the
// bar showed the stored volume.
const unsigned int kMinVolume = 1, kMaxVolume = 10;

// A stored flag other than 1 stays as it is while its box still shows it set.
void StoreFlag(unsigned int& field, bool value)
{
    if ((field != 0) != value)
        field = value ? 1 : 0;
}
} // namespace

// ---- Alerts ----

CAlertsOptionsPage::CAlertsOptionsPage(COptionsDlg* dialog)
    : COptionsPage(dialog, kTitleAlerts, kImageAlerts, IDD_OPT_ALERTS), m_bAlertsEdited(false)
{
}

void CAlertsOptionsPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    // Once the range is set, the control itself holds positions to 1 to 10, and the volume test in
    // DoDataExchange counts on that.
    SendDlgItemMessageW(m_hWnd, IDC_OPT_VOLUME, TBM_SETRANGE, FALSE, MAKELONG(kMinVolume, kMaxVolume));
}

int CAlertsOptionsPage::DoDataExchange(int save)
{
    CGlobalSettings::CAlertsPart& a = m_pDialog->Settings()->m_alerts;
    if (!save)
    {
        SetText(IDC_OPT_SOUNDON, 88);
        SetText(IDC_OPT_ADVSOUND, 89);
        SetText(IDC_OPT_VOLUME_LABEL, 90);
        SetText(IDC_OPT_VIBRAON, 91);
        SetText(IDC_OPT_SOFTMODE, 92);
        SetText(IDC_OPT_ALERTS, 93);
        SetText(IDC_OPT_ALERTS_LABEL, 94);
        SetChecked(IDC_OPT_SOUNDON, a.m_nSoundOn != 0);
        SetChecked(IDC_OPT_ADVSOUND, a.m_nAdvancedSound != 0);
        SendDlgItemMessageW(m_hWnd, IDC_OPT_VOLUME, TBM_SETPOS, TRUE, a.m_nVolume);
        SetChecked(IDC_OPT_VIBRAON, a.m_nVibraOn != 0);
        SetChecked(IDC_OPT_SOFTMODE, a.m_nSoftMode != 0);
        CZavArray<CZavString> packs;
        ListAlertPacks(packs);
        // A stored pack that is not in the list shows as the first pack, and storing the page then
        // counts as choosing another pack.
        FillNameList(GetDlgItem(IDC_OPT_ALERTPACK), packs, a.m_strPackName);
        // Comes after the boxes are set, since their ticks decide what is grayed.
        ApplyEnabling();
        return 1;
    }
    StoreFlag(a.m_nSoundOn, IsChecked(IDC_OPT_SOUNDON));
    StoreFlag(a.m_nAdvancedSound, IsChecked(IDC_OPT_ADVSOUND));
    // A stored volume outside the bar's range shows at the nearer end and stays until moved.
    unsigned int shown = a.m_nVolume < kMinVolume ? kMinVolume : a.m_nVolume > kMaxVolume ? kMaxVolume : a.m_nVolume;
    unsigned int volume = static_cast<unsigned int>(SendDlgItemMessageW(m_hWnd, IDC_OPT_VOLUME, TBM_GETPOS, 0, 0));
    // A stored 25 shows at 10, and 10 read back equals shown, so 25 is kept. Comparing with the
    // stored volume instead would overwrite it on a store without any move of the bar.
    if (volume != shown)
        a.m_nVolume = volume;
    StoreFlag(a.m_nVibraOn, IsChecked(IDC_OPT_VIBRAON));
    StoreFlag(a.m_nSoftMode, IsChecked(IDC_OPT_SOFTMODE));
    CZavString pack;
    // The names are compared only after a successful read, so an empty list keeps both the stored
    // pack and its alerts.
    if (GetSelectedName(GetDlgItem(IDC_OPT_ALERTPACK), pack) && pack != a.m_strPackName)
    {
        // Another pack brings its own alerts; edits made for the old pack go with it.
        a.m_strPackName = pack;
        // Loads straight into the record, over the former pack's alerts. The flag must be cleared
        // before the next block, which would otherwise put the old edits over the new pack.
        LoadAlertPack(pack, a.m_alerts);
        m_bAlertsEdited = false;
    }
    if (m_bAlertsEdited)
    {
        // The waiting list goes into the record once. With the flag cleared, a later store does
        // not write it again, and the editor next starts from the record.
        a.m_alerts = m_editedAlerts;
        m_bAlertsEdited = false;
        m_pDialog->NotifySettingChanged(ESettingAlertList);
    }
    return 1;
}

// Keeps its own copy, since the editor that supplies the list lives only inside OnCommand. The
// record stays untouched until the page is stored.
void CAlertsOptionsPage::TakeEditedAlerts(const CAlertList& alerts)
{
    m_editedAlerts = alerts;
    m_bAlertsEdited = true;
}

// Volume needs sound and advanced sound together. Soft mode serves sound and vibration alike, so
// it is gray only when both are off.
void CAlertsOptionsPage::ApplyEnabling()
{
    bool sound = IsChecked(IDC_OPT_SOUNDON);
    bool advanced = sound && IsChecked(IDC_OPT_ADVSOUND);
    Enable(IDC_OPT_ADVSOUND, sound);
    Enable(IDC_OPT_VOLUME_LABEL, advanced);
    Enable(IDC_OPT_VOLUME, advanced);
    Enable(IDC_OPT_SOFTMODE, sound || IsChecked(IDC_OPT_VIBRAON));
}

void CAlertsOptionsPage::OnCommand(int code, int id, HWND control)
{
    COptionsPage::OnCommand(code, id, control);
    if (IsToggle(code) && (id == IDC_OPT_SOUNDON || id == IDC_OPT_ADVSOUND || id == IDC_OPT_VIBRAON))
        ApplyEnabling();
    else if (code == BN_CLICKED && id == IDC_OPT_ALERTS)
    {
        // The editor starts from what the page would store: an earlier edit not yet applied.
        CAlertsDlg editor(m_bAlertsEdited ? m_editedAlerts : m_pDialog->Settings()->m_alerts.m_alerts);
        // Any result but IDOK leaves an earlier waiting edit in place.
        if (editor.DoModal(*m_pDialog) == IDOK)
            TakeEditedAlerts(editor.GetAlerts());
    }
}

// ---- Interface ----

CInterfaceOptionsPage::CInterfaceOptionsPage(COptionsDlg* dialog)
    : COptionsPage(dialog, kTitleInterface, kImageInterface, IDD_OPT_INTERFACE), m_bColorsEdited(false)
{
    // Gives the array defined values. They are not read before TakeEditedColors fills them,
    // because both readers test m_bColorsEdited first.
    for (COLORREF& color : m_editedColors)
        color = 0;
}

// Storing runs in two passes: each part is compared and written first, and the notices follow at
// the end.
int CInterfaceOptionsPage::DoDataExchange(int save)
{
    CGlobalSettings::CInterfacePart& p = m_pDialog->Settings()->m_interface;
    if (!save)
    {
        SetText(IDC_OPT_SKIN_LABEL, 95);
        SetText(IDC_OPT_COLORS, 96);
        SetText(IDC_OPT_COLORS_LABEL, 97);
        SetText(IDC_OPT_SMILIES_LABEL, 98);
        SetText(IDC_OPT_SMILIESOFF, 99);
        SetText(IDC_OPT_SCALESMILE, 100);
        SetText(IDC_OPT_LANG_LABEL, 101);
        CZavArray<CZavString> names;
        ListSkins(names);
        FillNameList(GetDlgItem(IDC_OPT_SKIN), names, p.m_strSkinName);
        // The box says "off" while the record says "use", so load and store both invert it.
        SetChecked(IDC_OPT_SMILIESOFF, p.m_nUseSmilies == 0);
        // The array is reused for three lists and emptied in between, so no skin name can turn up
        // among the smiley packs or languages.
        names.RemoveAll();
        ListSmileyPacks(names);
        FillNameList(GetDlgItem(IDC_OPT_SMILEPACK), names, p.m_strSmileyPack);
        SetChecked(IDC_OPT_SCALESMILE, p.m_nScaleSmilies != 0);
        names.RemoveAll();
        ListLanguages(names);
        FillNameList(GetDlgItem(IDC_OPT_LANG), names, p.m_strLanguage);
        ApplyEnabling();
        return 1;
    }
    // An empty list reads no name: the stored one is kept.
    CZavString skin;
    bool skinChanged = GetSelectedName(GetDlgItem(IDC_OPT_SKIN), skin) && skin != p.m_strSkinName;
    if (skinChanged)
        p.m_strSkinName = skin;

    // Remembered here because the flag is cleared below, long before the notice is sent.
    bool colorsChanged = m_bColorsEdited;
    if (colorsChanged)
    {
        for (int i = 0; i < ZAV_SKIN_COLOR_COUNT; ++i)
            p.m_colors[i] = m_editedColors[i];
        m_bColorsEdited = false;
    }

    unsigned int useSmilies = IsChecked(IDC_OPT_SMILIESOFF) ? 0 : 1;
    unsigned int scale = IsChecked(IDC_OPT_SCALESMILE) ? 1 : 0;
    // Preset with the stored name, which GetSelectedName leaves alone when it fails, so an empty
    // list compares as unchanged.
    CZavString pack = p.m_strSmileyPack;
    GetSelectedName(GetDlgItem(IDC_OPT_SMILEPACK), pack);
    // Stored numbers are reduced to 0 or 1 before the comparison: a stored 2 with its box still
    // ticked is no change. One difference among the three rewrites all three and sends a single
    // notice.
    bool smiliesChanged = useSmilies != (p.m_nUseSmilies ? 1u : 0u) || scale != (p.m_nScaleSmilies ? 1u : 0u) ||
                          pack != p.m_strSmileyPack;
    if (smiliesChanged)
    {
        p.m_nUseSmilies = useSmilies;
        p.m_nScaleSmilies = scale;
        p.m_strSmileyPack = pack;
    }

    CZavString lang;
    bool langChanged = GetSelectedName(GetDlgItem(IDC_OPT_LANG), lang) && lang != p.m_strLanguage;
    if (langChanged)
        p.m_strLanguage = lang;

    // By now every field of the page is stored, so a handler of the skin notice already finds the
    // new colours, smilies and language in the record.
    if (skinChanged)
        m_pDialog->NotifySettingChanged(ESettingSkin);
    if (colorsChanged)
        m_pDialog->NotifySettingChanged(ESettingSkinColors);
    if (smiliesChanged)
        m_pDialog->NotifySettingChanged(ESettingSmilies);
    if (langChanged)
        m_pDialog->NotifySettingChanged(ESettingLanguage);
    return 1;
}

// No length is passed: colors must point to at least ZAV_SKIN_COLOR_COUNT entries.
void CInterfaceOptionsPage::TakeEditedColors(const COLORREF* colors)
{
    for (int i = 0; i < ZAV_SKIN_COLOR_COUNT; ++i)
        m_editedColors[i] = colors[i];
    m_bColorsEdited = true;
}

void CInterfaceOptionsPage::ApplyEnabling()
{
    bool on = !IsChecked(IDC_OPT_SMILIESOFF);
    Enable(IDC_OPT_SMILEPACK, on);
    Enable(IDC_OPT_SCALESMILE, on);
}

void CInterfaceOptionsPage::OnCommand(int code, int id, HWND control)
{
    COptionsPage::OnCommand(code, id, control);
    if (IsToggle(code) && id == IDC_OPT_SMILIESOFF)
        ApplyEnabling();
    else if (code == BN_CLICKED && id == IDC_OPT_COLORS)
    {
        // Starts from colours still waiting for a store, if there are some, so opening the editor
        // twice builds on the first edit.
        CSkinColorsDlg editor(m_bColorsEdited ? m_editedColors : m_pDialog->Settings()->m_interface.m_colors);
        if (editor.DoModal(*m_pDialog) == IDOK)
            TakeEditedColors(editor.GetColors());
    }
}
