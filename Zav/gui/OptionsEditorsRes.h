// Resource ids of the alerts and colours editors and of the options dialog's Connection and
// Accounts pages. Control ids are local to their dialog.
#pragma once

#define IDD_OE_ACCOUNTS 130
#define IDD_OE_CONNECTION 134
#define IDD_OE_SKINCOLORS 144
#define IDD_OE_ALERTS 166
#define IDD_OE_ALERTSETTINGS 167

// Alerts list and skin colours list
#define IDC_OE_LIST 1001

// Alert settings
#define IDC_OE_ALERT_ON 1002
#define IDC_OE_SOUND_ON 1003
#define IDC_OE_SOUNDFILE_LABEL 1004
#define IDC_OE_SOUNDFILE 1005
#define IDC_OE_SOUNDFILE_CHANGE 1006
#define IDC_OE_VIBRA_LABEL 1007
#define IDC_OE_VIBRA 1008

// Connection page
#define IDC_OE_PROXYTYPE_LABEL 1010
#define IDC_OE_PROXYTYPE 1011
#define IDC_OE_SERVER_LABEL 1012
#define IDC_OE_SERVER 1013
#define IDC_OE_PORT_LABEL 1014
#define IDC_OE_PORT 1015
#define IDC_OE_AUTH 1016
#define IDC_OE_USER_LABEL 1017
#define IDC_OE_USER 1018
#define IDC_OE_PASSWORD_LABEL 1019
#define IDC_OE_PASSWORD 1020

// Accounts page
#define IDC_OE_ACCOUNTS 1030
#define IDC_OE_ADD 1031
#define IDC_OE_SETTINGS 1032
#define IDC_OE_DELETE 1033
#define IDC_OE_UP 1034
#define IDC_OE_DOWN 1035
#define IDC_OE_ENABLE 1036
#define IDC_OE_NOTE 1037
