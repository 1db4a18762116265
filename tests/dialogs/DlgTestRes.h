#pragma once
#define IDD_TEST_PAGE 3001
#define IDC_TEST_LABEL 3002
#define IDC_TEST_EDIT 3003
