#pragma once
// Identifiers of the install progress window, its stop question and the clip it plays.

#define IDD_INSTALL_PROGRESS      139
#define IDR_PROGRESS_ANIMATION    142
#define IDD_CANCEL_INSTALL        143

#define IDC_PROGRESS_COUNTER_LINE 1022
#define IDC_PROGRESS_ITEM_LINE    1023
#define IDC_PROGRESS_BAR          1028
#define IDC_PROGRESS_ANIMATION    1029

#define IDC_CANCEL_INSTALL_NO     1033
#define IDC_CANCEL_INSTALL_YES    1034
#define IDC_CANCEL_INSTALL_ICON   1035
