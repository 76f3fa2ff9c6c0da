#pragma once
// Identifiers of the test-only templates and assets in framework_test.rc.

#define IDD_TEST_DIALOG 9001
#define IDC_TEST_NAME 9002
#define IDC_TEST_ECHO 9003
#define IDC_TEST_COPY 9004
#define IDC_TEST_FAIL 9005

#define IDD_TEST_PROGRESS 9010
#define IDC_TEST_ITEM 9011
#define IDC_TEST_ANIMATION 9012
#define IDC_TEST_PROGRESS_BAR 9013

#define IDD_TEST_PAGE_FIRST 9020
#define IDD_TEST_PAGE_SECOND 9021
#define IDD_TEST_PAGE_LAST 9022
#define IDC_TEST_PAGE_LABEL 9025

#define IDD_TEST_LIST 9030
#define IDC_TEST_LIST 9031

#define IDB_TEST_CHECK_BOXES 9040
#define IDR_TEST_ANIMATION 9041

// Never defined: a template that is missing.
#define IDD_TEST_MISSING 9099
