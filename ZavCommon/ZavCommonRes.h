// Resource ids of the shared library.
#pragma once

// Empty child dialog: the base of tab pages that have no template of their own.
#define IDD_ZAV_EMPTYPAGE 102
// Soft-key bar of full-screen dialogs: two items, left and right.
#define IDR_ZAV_SOFTKEYS 101
#define IDM_ZAV_SOFTKEY_LEFT 40002
#define IDM_ZAV_SOFTKEY_RIGHT 40004
