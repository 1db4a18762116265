// Resource ids of the window tests.
#pragma once
#define IDD_TEST_DIALOG 200
#define IDD_TEST_PAGE 201
#define IDD_TEST_BIGDLG 202
#define IDD_TEST_BIGDLG_WIDE 203
#define IDC_TEST_EDIT 1001
#define IDC_TEST_LABEL 1002
#define IDC_TEST_NAME 1026
#define IDB_TEST_192DPI 300
#define IDR_TEST_MENUBAR 400
