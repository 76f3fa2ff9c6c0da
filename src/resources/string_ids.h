// Identifiers of the string table; shared by the C++ sources and strings.rc.
#ifndef CORVANE_STRING_IDS_H
#define CORVANE_STRING_IDS_H

// Application titles and About box
#define IDS_APP_TITLE                          1
// The string table looks each text up by its number, so every IDS_ value in this file must differ
// from every other; a new string takes any unused value that fits in 16 bits, whatever group it
// sits in.
#define IDS_ABOUT_VERSION                      2
#define IDS_ABOUT_MODEL_VERSION                61
#define IDS_APP_TITLE_CTO_CBCD                 1087
#define IDS_APP_TITLE_DRIVE_C                  1090

// Start-up: rights and machine applicability
#define IDS_MACHINE_NOT_SUPPORTED              50
// Shown with no arguments by ApplyApplicability when an unsupported machine still goes on, with
// the builder as its only type.
#define IDS_MACHINE_BUILDER_ONLY               53
#define IDS_NOT_ADMINISTRATOR                  84
// Shown with no arguments when the machine is unsupported and both the CBCD and CTO modes are on;
// start-up then ends.
#define IDS_MACHINE_NOT_SUPPORTED_CTO_CBCD     1089
// Takes the machine name and then the CD's model list, as IDS_MACHINE_NOT_SUPPORTED does; shown
// under drive-C mode, after which start-up ends.
#define IDS_MACHINE_NOT_SUPPORTED_DRIVE_C      1093

// Catalogue validation
#define IDS_CATALOGUE_SYSTEM_NOT_FIRST         11
#define IDS_CATALOGUE_NOT_FOUND                33
#define IDS_CATALOGUE_SECTION_NAMES_BROKEN     34
#define IDS_CATALOGUE_SECTION_NOT_FOUND        35
#define IDS_CATALOGUE_STRING_EMPTY_OR_TOO_LONG 36
#define IDS_CATALOGUE_STRING_TOO_LONG          37
#define IDS_CATALOGUE_INVALID_NUMBER           38
#define IDS_CATALOGUE_INVALID_BOOLEAN          39
#define IDS_CATALOGUE_TAG_NOT_FOUND            40
#define IDS_CATALOGUE_DESCRIPTION_UNREADABLE   42
#define IDS_CATALOGUE_NO_MAKE_DISKETTE_COMMAND 51
#define IDS_CATALOGUE_NUMBER_OUT_OF_RANGE      59
#define IDS_CATALOGUE_INVALID_REBOOT           62
#define IDS_CATALOGUE_MODEL_NOT_FOUND          63
#define IDS_CATALOGUE_INVALID_DETECT           98

// Firmware interface driver
#define IDS_FIRMWARE_DRIVER_NOT_FOUND          60
#define IDS_FIRMWARE_DRIVER_NOT_ON_CD          97

// Restart, shutdown and boot device
#define IDS_RESTART_REMOVE_MEDIA               22
#define IDS_RESTART_LEAVE_CD                   24
#define IDS_OEM_ID_NOTICE                      27
#define IDS_SHUTDOWN_FAILED                    48
#define IDS_BOOT_DEVICE_FAILED                 95
#define IDS_REINSTALL_TAG_FAILED               96
#define IDS_SHUTDOWN_NOTICE                    100

// Install engine: prompts, errors and progress
#define IDS_PROGRESS_COUNTER                   13
#define IDS_PROGRESS_STOPPING_CAPTION          14
#define IDS_CONFIRM_EXIT                       20
#define IDS_INSERT_CD                          21
#define IDS_CONFIRM_STOP_NOW                   30
#define IDS_FILE_CREATE_FAILED                 43
#define IDS_FOLDER_NOT_FOUND                   45
#define IDS_EXECUTE_FAILED                     46
#define IDS_INSTALL_FAILED                     47

// Pre-boot scripts
#define IDS_SCRIPT_FILES_COPIED                28
#define IDS_SCRIPT_COPYING_FILES               29
#define IDS_SCRIPT_DETECTING_HARDWARE          99
#define IDS_SCRIPT_CUSTOM_MARK                 101

// Boot diskette preparation and restart dialog
#define IDS_BOOT_DISKETTE_FAILED               44
#define IDS_RESTART_DLG_CUSTOM_CD              54
#define IDS_RESTART_DLG_WRONG_MACHINE          55
#define IDS_RESTART_DLG_DEFAULT                68
#define IDS_RESTART_DLG_CUSTOM_DISKETTE        69
#define IDS_RESTART_DLG_REINSTALL_DISKETTE     75
#define IDS_RESTART_DLG_REINSTALL_CD           76

// Wizard sheet: titles and buttons
#define IDS_TITLE_APPS_INSTALL                 15
#define IDS_TITLE_AUTO_APPS_INSTALL            16
#define IDS_TITLE_MANUAL_APPS_INSTALL          17
#define IDS_TITLE_RESTORE_DEFAULT              18
#define IDS_TITLE_CONFIG_BUILDER               19
#define IDS_BUTTON_EXIT                        56
#define IDS_BUTTON_FINISH                      57
#define IDS_TITLE_REINSTALL_OS                 73
// String IDs are looked up only in the string table, apart from dialog and control IDs, so 1084
// here and IDC_ABOUT_PRODUCT in wizard_ids.h do not refer to each other.
#define IDS_CONFIRM_FINISH                     1084

// Install-type page
#define IDS_DESC_APPS                          3
#define IDS_DESC_RESTORE                       4
#define IDS_DESC_BUILDER                       5
#define IDS_TYPE_APPS                          6
#define IDS_TYPE_RESTORE                       7
#define IDS_TYPE_BUILDER                       8
#define IDS_INTRO_CD_THREE_WAYS                25
#define IDS_INTRO_CD_TWO_WAYS                  26
#define IDS_DESC_REINSTALL                     70
#define IDS_INTRO_FOUR_WAYS                    71
#define IDS_INTRO_THREE_WAYS_REINSTALL         72
#define IDS_TYPE_REINSTALL                     74
#define IDS_REINSTALL_NO_DISK_SPACE            81
#define IDS_REINSTALL_DISK_SPACE_NOTICE        82
#define IDS_REINSTALL_WRONG_OS                 83
#define IDS_DESC_BUILDER_CTO_CBCD              1086
#define IDS_INTRO_TWO_WAYS_BUILDER             1088
#define IDS_INTRO_DRIVE_C                      1091
#define IDS_DESC_APPS_DRIVE_C                  1092

// Item selection pages
#define IDS_CHOOSE_ITEMS                       9
#define IDS_CHOOSE_ITEM_TO_INSTALL             10
#define IDS_ITEMS_CHOSEN                       12
#define IDS_ITEM_REQUIRED_BY                   31
#define IDS_ITEM_EXCLUDED_WITH                 32
#define IDS_ITEM_NOT_SELECTABLE                64
#define IDS_ITEM_FACTORY_INSTALLED             65
#define IDS_ITEM_INSTALLED_WITH_OS             80

// Partition, diskette and confirmation pages
#define IDS_PARTITION_ORIGINAL_DEFAULT         58
#define IDS_DISKETTE_WARNING_CUSTOM            66
#define IDS_DISKETTE_WARNING_RESTORE           67
#define IDS_DISKETTE_WARNING_REINSTALL         77
#define IDS_CONFIRM_REINSTALL_WARNING          79
#define IDS_CONFIRM_RESTORE_WARNING            85
#define IDS_DISKETTE_HEADING_COMPONENTS        86
#define IDS_DISKETTE_HEADING_INSERT            87
#define IDS_DISKETTE_BODY_COMPONENTS           88
#define IDS_PARTITION_FAT32_SINGLE             102

// Operating-system chooser
#define IDS_OSSEL_INTRO                        158
#define IDS_OSSEL_CD_IN_DRIVE                  159
#define IDS_OSSEL_INSERT_CD                    160
#define IDS_OSSEL_CAPTION                      161
#define IDS_OSSEL_CD_REMOVED                   163
#define IDS_OSSEL_WRONG_CD                     165
#define IDS_CATALOGUE_PATH_OUTSIDE_ROOT        170
#define IDS_RESUME_REFUSED                     171
#define IDS_RESUME_FILE_DAMAGED                172
#define IDS_RESUME_FILE_MISSING                173
#define IDS_ITEMS_INTERRUPTED                  174
// Its value matches the chooser's IDC_OSSEL_LEGEND control; the string is loaded by ID from the
// string table and the control is found by ID within its dialog, so the two numbers are
// independent.
#define IDS_OSSEL_CURRENT_OS_LEGEND            1082
// The text of the chooser's system-menu item; the item's command is IDM_OSSEL_ABOUT, not this
// value.
#define IDS_OSSEL_ABOUT_MENU                   1083

#endif // CORVANE_STRING_IDS_H
