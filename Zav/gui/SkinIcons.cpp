/*
 * Keeps one list of image slots, the fixed skin images first and the plug-in images after them.
 * Drawing and loading both go through LoadLocked, which reads an image from disk on its first use
 * and keeps it. Slots stay in the list as long as it lives, so an index once handed out keeps its
 * meaning; unloading and releasing drop just the image. After a change of skin, UnloadSkinImages
 * makes the next use read the skin's name from the global settings again.
 */
#include "SkinIcons.h"
#include "GlobalSettings.h"
#include "ProgramFolders.h"

namespace
{
// The position here is the image number used across the program, so entries must keep their
// places: the background pattern is looked up as 36 and the status bar's arrows as 45 and 46.
const wchar_t* const kImageFiles[ZAV_SKIN_IMAGE_COUNT] = {
    L"zav_status_at_home.png", L"zav_status_at_work.png", L"zav_status_away.png",
    L"zav_status_connecting.png", L"zav_status_depression.png", L"zav_status_dnd.png",
    L"zav_status_evil.png", L"zav_status_freeforchat.png", L"zav_status_ifa.png",
    L"zav_status_invisible.png", L"zav_status_lunch.png", L"zav_status_na.png",
    L"zav_status_occupied.png", L"zav_status_offline.png", L"zav_status_online.png",
    L"zav_cl_close_all_groups.png", L"zav_cl_create_new_group.png", L"zav_cl_delete_contact.png",
    L"zav_cl_delete_group.png", L"zav_cl_group_closed.png", L"zav_cl_group_opened.png",
    L"zav_cl_move_to_group.png", L"zav_cl_msg_im.png", L"zav_cl_msg_im_out.png",
    L"zav_cl_msg_im_out_ack.png", L"zav_cl_msg_im_offline.png", L"zav_cl_msg_send.png",
    L"zav_cl_open_all_groups.png", L"zav_cl_rename_contact.png", L"zav_cl_rename_group.png",
    L"zav_cl_root_closed.png", L"zav_cl_root_opened.png", L"zav_cl_user_dets.png",
    L"zav_cl_history.png", L"zav_cl_copy.png", L"zav_cl_account_settings.png",
    L"zav_mw_background.png", L"zav_mw_quote.png", L"zav_mw_reply.png",
    L"zav_mw_cut.png", L"zav_mw_paste.png", L"zav_mw_smiles.png",
    L"zav_mw_clear.png", L"zav_mw_close_tab.png", L"zav_mw_close_msgwnd.png",
    L"zav_mw_right_arrow.png", L"zav_mw_left_arrow.png", L"zav_mw_contact_typing.png",
    L"zav_pref_contacts.png", L"zav_pref_events.png", L"zav_pref_antispam.png",
    L"zav_pref_sounds.png", L"zav_pref_interface.png", L"zav_pref_hardware.png",
    L"zav_pref_accounts.png", L"zav_pref_connection.png", L"zav_misc_empty.png",
    L"zav_misc_info.png", L"zav_misc_update.png", L"zav_misc_save_as.png",
    L"zav_misc_delete.png", L"zav_misc_warning.png", L"zav_misc_open_folder.png",
    L"zav_mick_tick.png", L"zav_mmenu_quit.png", L"zav_mmenu_about.png",
    L"zav_mmenu_prefs.png", L"zav_mmenu_hide_groups.png", L"zav_mmenu_show_groups.png",
    L"zav_mmenu_show_all.png", L"zav_mmenu_show_online.png", L"zav_mmenu_details.png",
    L"zav_mmenu_find.png",
};

CSkinIcons* g_pCurrentIcons = nullptr;
}

const wchar_t* GetSkinImageFileName(int index)
{
    return index >= 0 && index < ZAV_SKIN_IMAGE_COUNT ? kImageFiles[index] : nullptr;
}

CSkinIcons::CSkinIcons() : m_slots(10), m_pFolderLookup(nullptr)
{
    // The fixed slots go in first, so that slot i is skin image i and the first plug-in image gets
    // index 73.
    for (int i = 0; i < ZAV_SKIN_IMAGE_COUNT; ++i)
        m_slots.Add(new CSkinImageSlot());
    g_pCurrentIcons = this;
}

CSkinIcons::~CSkinIcons()
{
    if (g_pCurrentIcons == this)
        g_pCurrentIcons = nullptr;
    for (int i = 0; i < m_slots.GetCount(); ++i)
        delete m_slots[i];
}

CSkinIcons* CSkinIcons::GetCurrent()
{
    return g_pCurrentIcons;
}

void CSkinIcons::SetProtocolFolderLookup(ZavProtocolFolderLookup lookup)
{
    CZavLock guard(m_lock);
    m_pFolderLookup = lookup;
}

CPngImage* CSkinIcons::LoadLocked(int index)
{
    if (index < 0 || index >= m_slots.GetCount())
        return nullptr;
    CSkinImageSlot* slot = m_slots[index];
    // A slot that has an image object is done, whatever became of its file, so a missing file is
    // not looked for again at each draw.
    if (slot->m_pImage)
        return slot->m_pImage;
    CZavString appDir = GetAppDir();
    wchar_t path[ZAV_PATH_CHARS];
    bool built;
    if (index < ZAV_SKIN_IMAGE_COUNT)
    {
        CGlobalSettings* settings = GetGlobalSettings();
        CZavString skin = settings ? settings->m_interface.m_strSkinName : CZavString(ZAV_DEFAULT_SKIN);
        built = JoinPath(path, appDir.c_str(), GetSkinsFolderName(), skin.c_str(), GetPathSeparator(),
                         kImageFiles[index], nullptr);
    }
    else
    {
        // A released plug-in slot keeps its name but loads nothing until added again.
        if (slot->m_nRefCount <= 0)
            return nullptr;
        // The slot's name already holds the plug-in folder and the file, so only the folders above
        // it are put in front.
        built = JoinPath(path, appDir.c_str(), GetProtosFolderName(), slot->m_strName.c_str(), nullptr);
    }
    // A path that does not fit still fills the slot, with an image that draws nothing.
    slot->m_pImage = new CPngImage(built ? path : L"");
    return slot->m_pImage;
}

void CSkinIcons::LoadIcon(int index)
{
    CZavLock guard(m_lock);
    LoadLocked(index);
}

void CSkinIcons::DrawIcon(int index, HDC hdc, POINT point, signed char alpha)
{
    if (index == -1)
        return;
    // Held until the drawing is done: a plug-in thread releasing the same image would otherwise
    // delete it in the middle of the draw.
    CZavLock guard(m_lock);
    if (CPngImage* image = LoadLocked(index))
        image->DrawIcon(hdc, point, alpha);
}

void CSkinIcons::DrawImage(int index, HDC hdc, int left, int top, int right, int bottom, bool stretch,
                           signed char alpha)
{
    if (index == -1)
        return;
    CZavLock guard(m_lock);
    if (CPngImage* image = LoadLocked(index))
        image->Draw(hdc, left, top, right, bottom, stretch, alpha);
}

// Gives the same index for the same file and counts its users. Two calls for one file may both
// return 73 with a count of 2, and then two releases are needed before the image is freed.
int CSkinIcons::AddPluginImage(const ZAV_GUID& protocol, const CZavString& fileName)
{
    ZavProtocolFolderLookup lookup;
    {
        CZavLock guard(m_lock);
        // Copied under the lock, as the pointer can be replaced while a plug-in thread is here;
        // the copy is then called with the lock free.
        lookup = m_pFolderLookup;
    }
    CZavString folder;
    // The protocols manager is asked without our lock held.
    if (!lookup || !lookup(protocol, folder))
        return -1;
    CZavString key = folder + CZavString(GetPathSeparator()) + fileName;
    CZavLock guard(m_lock);
    // A slot released down to 0 still matches by name, so it is taken into use again under its old
    // index and its image is loaded at the next use.
    for (int i = ZAV_SKIN_IMAGE_COUNT; i < m_slots.GetCount(); ++i)
    {
        if (m_slots[i]->m_strName == key)
        {
            ++m_slots[i]->m_nRefCount;
            return i;
        }
    }
    CSkinImageSlot* slot = new CSkinImageSlot();
    slot->m_strName = key;
    slot->m_nRefCount = 1;
    int index = m_slots.Add(slot);
    // A negative index means that the list did not take the slot, so nobody else would free it.
    if (index < 0)
        delete slot;
    return index;
}

void CSkinIcons::ReleasePluginImage(int index)
{
    CZavLock guard(m_lock);
    if (index < ZAV_SKIN_IMAGE_COUNT || index >= m_slots.GetCount())
        return;
    CSkinImageSlot* slot = m_slots[index];
    // Releases beyond the last user are ignored, which keeps the count from going below 0.
    if (slot->m_nRefCount <= 0)
        return;
    if (--slot->m_nRefCount == 0)
    {
        // Only the image goes. Removing the slot would shift the indices that other plug-ins hold.
        delete slot->m_pImage;
        slot->m_pImage = nullptr;
    }
}

void CSkinIcons::UnloadSkinImages()
{
    CZavLock guard(m_lock);
    // Stops at the fixed images: plug-in images come from their own folders and do not change with
    // the skin.
    for (int i = 0; i < ZAV_SKIN_IMAGE_COUNT; ++i)
    {
        delete m_slots[i]->m_pImage;
        m_slots[i]->m_pImage = nullptr;
    }
}

int CSkinIcons::GetRefCount(int index)
{
    CZavLock guard(m_lock);
    // Fixed slots answer 0 even while loaded, because they are not counted.
    return index >= 0 && index < m_slots.GetCount() ? m_slots[index]->m_nRefCount : 0;
}

bool CSkinIcons::IsLoaded(int index)
{
    CZavLock guard(m_lock);
    return index >= 0 && index < m_slots.GetCount() && m_slots[index]->m_pImage != nullptr;
}

int CSkinIcons::GetCount()
{
    CZavLock guard(m_lock);
    return m_slots.GetCount();
}
