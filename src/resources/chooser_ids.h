#pragma once
// The operating-system chooser's template, bitmap and controls.

#define IDD_OS_CHOOSER              156
#define IDB_CURRENT_OS_MARK         157
#define IDC_OSSEL_INTRO             1077
#define IDC_OSSEL_GROUP             1078
#define IDC_OSSEL_STATUS            1079
#define IDC_OSSEL_CURRENT_MARK      1080
#define IDC_OSSEL_LEGEND_MARK       1081
#define IDC_OSSEL_LEGEND            1082
// The radio buttons are created at run time, one per operating system.
#define IDC_OSSEL_FIRST_RADIO       350
#define OSSEL_MAX_RADIOS            10
// The About item of the system menu.
#define IDM_OSSEL_ABOUT             16
