// ZavTabDlg::IPan: how a settings page tells the paged dialog frame what to show.
#pragma once
#include "ZavString.h"
#include "ZavArray.h"
#include <windows.h>

namespace ZavTabDlg
{

// The page's dialog template: the module that holds it and its id.
struct TDialogInfo
{
    HINSTANCE hInstance;
    int nTemplateId;
};

// A second base of every settings page; the frame owns the page once it has it.
class IPan
{
public:
    // The tab's caption.
    virtual CZavString GetTitle() = 0;
    // The tab's icons: skin image indices.
    virtual CZavArray<int> GetIcons() = 0;
    virtual TDialogInfo GetDialog() = 0;

protected:
    // Not deleted through this interface: the page's own class deletes it.
    ~IPan() {}
};

} // namespace ZavTabDlg
