// Dialog templates and controls of the diskette preparation; shared by C++ and diskette.rc.
#ifndef CORVANE_DISKETTE_IDS_H
#define CORVANE_DISKETTE_IDS_H

#define IDD_DISKETTE_PROGRESS        149
#define IDD_CUSTOM_RESTART           150

#define IDC_RESTART_ICON             1057
#define IDC_RESTART_INSTALL          1058
#define IDC_RESTART_EXIT             1059
#define IDC_RESTART_MESSAGE          1061
#define IDC_RESTART_PREPARED         1065
#define IDC_RESTART_USE_ANY_TIME     1066

#endif // CORVANE_DISKETTE_IDS_H
