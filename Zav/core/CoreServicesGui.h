// Gives the core service the skin's image list, background and colours. Included only by
// code that links the GUI library (the main window, the tests).
#pragma once
#include "CoreServices.h"
#include "SkinIcons.h"
#include "SkinBackground.h"

namespace CoreServicesGuiDetail
{

inline int AddPluginImage(const ZAV_GUID& protocol, const CZavString& fileName)
{
    CSkinIcons* icons = CSkinIcons::GetCurrent();
    if (!icons)
        return -1;
    icons->SetProtocolFolderLookup(LookupProtocolFolder);
    return icons->AddPluginImage(protocol, fileName);
}

inline void ReleasePluginImage(int index)
{
    CSkinIcons* icons = CSkinIcons::GetCurrent();
    if (icons)
        icons->ReleasePluginImage(index);
}

inline HBRUSH GetBkBrush()
{
    CSkinBackground* background = CSkinBackground::GetCurrent();
    return background ? background->GetBrush() : nullptr;
}

inline COLORREF SkinColor(int index)
{
    return GetSkinColor(index);
}

} // namespace CoreServicesGuiDetail

// Call once the image list and the background exist; SetCoreServiceGui(nullptr) before they go.
inline void InstallCoreServiceGui()
{
    static const CoreServiceGui gui = {CoreServicesGuiDetail::AddPluginImage, CoreServicesGuiDetail::ReleasePluginImage,
                                       CoreServicesGuiDetail::GetBkBrush, CoreServicesGuiDetail::SkinColor};
    SetCoreServiceGui(&gui);
}
