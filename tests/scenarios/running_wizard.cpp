/*
 * Drives the copy of INSTALL.EXE that shows the wizard. The constructor starts the program from
 * the CD, waits for that first process to end, then finds the wizard window, or a message box
 * shown instead, and opens the process that owns it. Shows, Choose, Next and CheckOnly act on that
 * window. Ended waits on the process, and the destructor terminates it if it is still running. The
 * free helpers read a folder's files and wait for the dialog that follows a prepared diskette.
 */
#include "running_wizard.h"

#include "framework/property_sheet.h"
#include "resources/diskette_ids.h"
#include "resources/select_ids.h"

#include <gtest/gtest.h>

#include <algorithm>

const std::wstring kBase = L"Corvane Application and Driver Installer - Corvane X100";
const std::wstring kSystemInstallBase = L"Corvane Application and Driver Installer - Configure to Order - Corvane X100";
const std::wstring kAppTitle = L"Corvane Application and Driver Installer";
const int kEmptyBox = 1, kCheckedBox = 2;
const std::string kTagBytes("\x31\x30\x00\x00", 4);

namespace {
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
} // namespace

RunningWizard::RunningWizard(InstallScenario& scenario, const std::wstring& base) : base_(base)
{
    scenario.Start(L"");
    // The program on the CD hands over to its copy in the temporary folder.
    if (!scenario.WaitForEnd(30000))
        return;
    window_ = WaitForWindow(base_, 30000);
    MessageBoxView box;
    if (!window_) {
        box = WaitForMessageBox(L"", 500);
        ADD_FAILURE() << "no wizard; message box shown: " << Narrow(box.text);
    }
    // The copy that shows the wizard, or the box instead, which goes with the test.
    DWORD processId = 0;
    // The process id comes from the wizard window, or else from the box's window; when neither was
    // found it stays 0 and no process is opened.
    GetWindowThreadProcessId(window_ ? window_ : box.window, &processId);
    if (processId)
        process_ = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
}

RunningWizard::~RunningWizard()
{
    if (!process_)
        return;
    // A zero timeout only polls, so a copy still running is killed with exit code 1 and does not
    // outlive the test.
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0)
        TerminateProcess(process_, 1);
    CloseHandle(process_);
}

bool RunningWizard::Shows(const std::wstring& titleAfterBase) const
{
    return WaitUntil([&] { return WindowText(window_) == base_ + titleAfterBase; }, 15000);
}

bool RunningWizard::Choose(int radio) const
{
    // The click alone does not prove the radio took it, so the check state is polled until
    // BM_GETCHECK reports it.
    return PressButton(window_, radio) &&
           WaitUntil([&] { return SendMessageW(FindControl(window_, radio), BM_GETCHECK, 0, 0) == BST_CHECKED; });
}

bool RunningWizard::Next() const { return PressButton(window_, ID_WIZNEXT); }

bool RunningWizard::Ended(DWORD timeout) const
{
    // Success needs the process to have ended within the timeout; the restart sound is then waited
    // for before returning.
    if (process_ && WaitForSingleObject(process_, timeout) == WAIT_OBJECT_0) {
        WaitForRestartPlayed();
        return true;
    }
    ADD_FAILURE() << "the program did not end; message box shown: " << Narrow(WaitForMessageBox(L"", 500).text);
    return false;
}

void RunningWizard::CheckOnly(const Names& titles) const
{
    HWND list = FindControl(window_, IDC_ITEM_LIST);
    ASSERT_TRUE(list);
    Names rows = ListRowTexts(list);
    // Every wanted title must already be a row, or the test fails before any row is toggled.
    for (const std::wstring& title : titles)
        ASSERT_NE(rows.end(), std::find(rows.begin(), rows.end(), title)) << Narrow(title);
    for (size_t row = 0; row < rows.size(); ++row) {
        int wanted = std::count(titles.begin(), titles.end(), rows[row]) ? kCheckedBox : kEmptyBox;
        int index = static_cast<int>(row);
        // Only rows whose state differs are toggled. For example, a row that is already checked
        // and wanted is left alone, and the wait below confirms each row's final state.
        if (ListStateImage(list, index) != wanted)
            ToggleListRow(list, index);
        ASSERT_TRUE(WaitUntil([&] { return ListStateImage(list, index) == wanted; })) << Narrow(rows[row]);
    }
}

std::map<std::wstring, std::string> FilesIn(const std::wstring& folder)
{
    std::map<std::wstring, std::string> files;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that cannot be searched yields an empty map.
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0)
            files[found.cFileName] = ReadFileBytes(folder + L"\\" + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

Names NamesOf(const std::map<std::wstring, std::string>& files)
{
    Names names;
    for (const auto& file : files)
        names.push_back(file.first);
    return names;
}

HWND WaitForRestartDialog()
{
    HWND dialog = nullptr;
    // Each poll waits up to 200 ms for a window with the application title and accepts it only if
    // it holds the restart-install button, because the progress dialog shares that caption.
    WaitUntil([&] {
        dialog = WaitForWindow(kAppTitle, 200);
        return dialog && FindControl(dialog, IDC_RESTART_INSTALL);
    }, 60000);
    // The condition is checked again so that a wait that timed out returns null rather than the
    // last window seen.
    return dialog && FindControl(dialog, IDC_RESTART_INSTALL) ? dialog : nullptr;
}
