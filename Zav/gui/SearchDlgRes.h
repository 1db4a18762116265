// Resource ids of the contact search dialog's results page.
#pragma once

#define IDD_ZAV_SEARCH_RESULTS 160
#define IDC_SEARCH_RESULTS_LIST 1022
