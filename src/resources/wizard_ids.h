#pragma once
// Identifiers of the wizard's own templates, controls and picture in wizard.rc: the install-type
// page, the partition, diskette and confirmation pages, and the About box.

// About box
#define IDD_ABOUT                 100
#define IDC_ABOUT_VERSION         1009
#define IDC_ABOUT_MODEL           1010
#define IDC_ABOUT_PRODUCT         1084

// Install-type page
#define IDD_PAGE_SELECT_TYPE      101
#define IDB_INSTALL_TYPE          137
#define IDC_TYPE_APPS             1000
#define IDC_TYPE_RESTORE          1001
#define IDC_TYPE_BUILDER          1003
#define IDC_TYPE_REINSTALL        1067
#define IDC_TYPE_DESCRIPTION      1004
#define IDC_TYPE_DESCRIPTION_BOX  1047
#define IDC_TYPE_INTRODUCTION     1043
#define IDC_TYPE_ABOUT            1007

// Partition page
#define IDD_PAGE_SELECT_PARTITIONS 103
#define IDC_PART_TWO              1049
#define IDC_PART_ONE              1050
#define IDC_PART_EXISTING         1051
#define IDC_PART_TWO_TEXT         1073
#define IDC_PART_ONE_TEXT         1074
#define IDC_PART_EXISTING_TEXT    1075

// Diskette page
#define IDD_PAGE_DISKETTE         105
#define IDC_DISKETTE_HEADING      1076
#define IDC_DISKETTE_BODY         1064

// System-install confirmation page
#define IDD_PAGE_CONFIRM          107
#define IDC_CONFIRM_WARNING       1056
#define IDC_CONFIRM_BUTTON        1002
