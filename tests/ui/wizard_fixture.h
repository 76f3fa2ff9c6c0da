#pragma once
// The install wizard on real windows, in the test's own process: an application object as
// start-up leaves it, and a user on a second thread who drives the wizard while it runs.
#include "support/test_program.h"
#include "ui/wizard_install.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

extern const wchar_t kBaseTitle[];  // the application title with the test machine's model

// The wizard buttons as the user sees them, in the flags that ask for them: Back 1, Next 2,
// Finish 4, Finish shown but disabled 8.
DWORD ShownButtons(HWND sheet);
// Waits until the wizard shows `buttons`; false when it did not in time.
bool ShowsButtons(HWND sheet, DWORD buttons);
// Waits until the wizard's title is `title`.
bool ShowsTitle(HWND sheet, const std::wstring& title);
// Waits until the page shown holds a visible control with identifier `id`.
bool ShowsControl(HWND sheet, int id);
// A page title: string `id` formatted with the base title.
std::wstring TitleOf(UINT id);

class WizardTest : public ::testing::Test {
protected:
    WizardTest();
    ~WizardTest() override;

    // Runs a fresh wizard from the install-type page while `user` drives it; the wizard's
    // window, found by its first title, is handed to `user`. Returns the modal result.
    INT_PTR RunWizard(const std::function<void(HWND)>& user, const std::wstring& firstTitle = kBaseTitle);
    // Runs a fresh wizard whose first page is `first` (a page of the wizard itself), as after
    // the pages before it.
    INT_PTR RunWizardFrom(const std::function<CWizardPage&(CWizardInstall&)>& first, const std::function<void(HWND)>& user,
                          const std::wstring& firstTitle);

    TestProgram app;
    std::unique_ptr<CWizardInstall> wizard;
};
