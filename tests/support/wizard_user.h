#pragma once
// Start-up ends in the install wizard when nothing else runs. A test that runs start-up in its
// own process answers the wizard as a user who looks at it and cancels.
#include "support/window_driver.h"

#include <atomic>
#include <string>

class CancellingWizardUser {
public:
    // `title` is the wizard's title as the install-type page shows it.
    explicit CancellingWizardUser(const std::wstring& title)
        : session_([this, title] {
              HWND wizard = WaitForWindow(title);
              if (!wizard)
                  return;
              shown_ = true;
              if (PressButton(wizard, IDCANCEL))
                  WaitForWindowGone(wizard);
          })
    {
    }

    // True once the wizard appeared; read it after start-up has returned.
    bool WizardShown() const { return shown_; }

private:
    std::atomic<bool> shown_{false};
    UserSession session_;
};
