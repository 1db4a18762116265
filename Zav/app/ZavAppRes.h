// Resource ids of the program's soft-key menu.
#pragma once

#define IDM_ZAV_SOFTKEYS 165
#define IDC_ZAV_LEFT_SOFTKEY 32823
#define IDC_ZAV_RIGHT_SOFTKEY 32825
