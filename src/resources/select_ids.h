// Identifiers of the item pages' templates, controls and bitmaps in select_pages.rc.
#ifndef CORVANE_SELECT_IDS_H
#define CORVANE_SELECT_IDS_H

// Automatic-or-manual page
#define IDD_SELECT_APPS_TYPE        144
#define IDC_AUTOMATIC_INSTALL       1037
#define IDC_MANUAL_INSTALL          1038
#define IDC_AUTOMATIC_HEADING       1041
#define IDC_MANUAL_HEADING          1042

// Item-choice page
#define IDD_SELECT_APPS             102
#define IDC_ITEM_LIST               1005
#define IDC_VERSION_TEXT            1010
#define IDC_MINIMUM_CONFIGURATION   1012
#define IDC_DEFAULT_CONFIGURATION   1013
#define IDC_INSTALL_ITEM            1014
#define IDC_REQUIREMENTS_LIST       1036
#define IDC_ITEM_HEADING            1048
#define IDC_CLEAR_CHECKS            1062
#define IDC_WRITE_INI_FILE          1085

// Applications confirmation page
#define IDD_CONFIRM_APPS            108
#define IDC_CHOSEN_LIST             1020
#define IDC_CHOSEN_COUNT            1021
#define IDC_CONFIRM_APPS_HEADING    1055

// Row pictures: four 16-pixel check boxes (empty, checked, grey empty, grey checked), and two
// 16-pixel marks (nothing, check mark) for the lists that only show.
#define IDB_CHECK_STATES            131
#define IDB_REQUIREMENT_MARKS       146

#endif // CORVANE_SELECT_IDS_H
