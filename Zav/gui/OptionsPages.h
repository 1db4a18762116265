// The options dialog's pages, made in their order for the dialog.
#pragma once
#include "OptionsDlg.h"

// Appends the ten pages in their order; the dialog owns them once the frame has them.
void AppendOptionsPages(COptionsDlg* dialog, CZavArray<ZavTabDlg::IPan*>& pages);
