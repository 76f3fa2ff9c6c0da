#pragma once
// The wizard of INSTALL.EXE as a whole-program test meets it: the copy that the program on the
// CD relaunched from the temporary folder, driven through its window.
#include "install_scenario.h"

#include <map>
#include <string>
#include <vector>

using Names = std::vector<std::wstring>;
extern const std::wstring kBase;      // the wizard's base title on the test machine
extern const std::wstring kSystemInstallBase;  // the same on a CBCD or CTO CD
extern const std::wstring kAppTitle;  // the application title alone
extern const int kEmptyBox, kCheckedBox;
extern const std::string kTagBytes;

// The wizard of the program's relaunched copy, and that copy's process.
class RunningWizard {
public:
    explicit RunningWizard(InstallScenario& scenario, const std::wstring& base = kBase);
    ~RunningWizard();
    RunningWizard(const RunningWizard&) = delete;
    RunningWizard& operator=(const RunningWizard&) = delete;

    HWND window() const { return window_; }
    // Waits until the title is the base title followed by `titleAfterBase`.
    bool Shows(const std::wstring& titleAfterBase) const;
    // Clicks the radio and waits until it is checked.
    bool Choose(int radio) const;
    bool Next() const;
    // The program has ended after the wizard's install; false when it still runs.
    bool Ended(DWORD timeout = 90000) const;
    // Leaves exactly the rows titled `titles` checked on the item-choice page, toggling the others
    // with the space bar as a user would.
    void CheckOnly(const Names& titles) const;

private:
    std::wstring base_;
    HWND window_ = nullptr;
    HANDLE process_ = nullptr;
};

// The files directly in `folder`, by name, with their bytes.
std::map<std::wstring, std::string> FilesIn(const std::wstring& folder);
Names NamesOf(const std::map<std::wstring, std::string>& files);

// The dialog that follows a prepared boot diskette (the progress dialog has the same caption).
HWND WaitForRestartDialog();
