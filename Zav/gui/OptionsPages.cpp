// The options pages that edit the global settings record.
#include "OptionsPages.h"

void AppendOptionsPages(COptionsDlg* /*dialog*/, CZavArray<ZavTabDlg::IPan*>& /*pages*/)
{
}
