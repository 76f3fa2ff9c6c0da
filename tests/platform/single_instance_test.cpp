#include "platform/config_registry.h"
#include "platform/environment.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"
#include "support/screenshot.h"
#include "support/test_files.h"
#include "support/window_driver.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

const DWORD kInstanceWaits = 6 * 500;

// INSTALL.EXE started from the build folder, timed from its start.
class RunningProgram : public StartedProgram {
public:
    RunningProgram() : StartedProgram(L"\"" + BuiltProgramPath() + L"\""), startedAt_(GetTickCount()) {}
    // Milliseconds from its start to its end, or 0 when it did not end within `timeout`.
    DWORD RunTime(DWORD timeout) { return WaitForExit(timeout) ? GetTickCount() - startedAt_ : 0; }

private:
    DWORD startedAt_;
};

struct WindowQuery {
    DWORD processId;
    std::wstring title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param)
{
    WindowQuery* query = reinterpret_cast<WindowQuery*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (processId != query->processId || !IsWindowVisible(window) || query->title != text)
        return TRUE;
    query->found = window;
    return FALSE;
}

// The visible top-level window of a process with exactly this title, waited for up to 20 seconds.
HWND WaitForWindow(DWORD processId, const std::wstring& title)
{
    WindowQuery query = {processId, title, nullptr};
    for (int i = 0; i < 200 && !query.found; ++i) {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
        if (!query.found)
            Sleep(100);
    }
    return query.found;
}

// A window of the test's own that holds the foreground while the second copy runs.
class ForegroundWindow {
public:
    ForegroundWindow()
    {
        window_ = CreateWindowExW(0, L"STATIC", L"Platform test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400, 300,
                                  150, nullptr, nullptr, nullptr, nullptr);
        PumpMessagesFor(200);
        SetForegroundWindow(window_);
        PumpMessagesFor(200);
    }
    ~ForegroundWindow() { DestroyWindow(window_); }
    HWND get() const { return window_; }

private:
    HWND window_;
};

class SingleInstance : public ::testing::Test {
protected:
    // Without a CD root the program stays in the build folder, finds no catalogue there and
    // waits with a message box captioned with its title.
    SingleInstance() : title_(ResourceString(IDS_APP_TITLE)) { DeleteConfigValue(L"CDRoot"); }
    std::wstring title_;
};

} // namespace

TEST_F(SingleInstance, SecondCopyEndsAndBringsTheFirstForward)
{
    RunningProgram first;
    ASSERT_TRUE(first.started());
    HWND firstWindow = WaitForWindow(first.id(), title_);
    ASSERT_NE(nullptr, firstWindow);
    Sleep(500);  // let it paint
    SaveScreenshot(firstWindow, L"single_instance_first_copy");
    ForegroundWindow ours;
    ASSERT_EQ(ours.get(), GetForegroundWindow());

    RunningProgram second;
    ASSERT_TRUE(second.started());
    DWORD runTime = second.RunTime(20000);

    EXPECT_GE(runTime, kInstanceWaits);
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(firstWindow, GetForegroundWindow());
    PostMessageW(firstWindow, WM_COMMAND, IDOK, 0);
    EXPECT_NE(0u, first.RunTime(10000));
}

TEST_F(SingleInstance, SecondCopyEndsQuietlyWhileTheFirstHasNoWindow)
{
    // The first copy is still starting: it holds the name but shows nothing yet.
    HANDLE firstCopy = CreateMutexW(nullptr, FALSE, L"Corvane.KTLX.App");
    ASSERT_NE(ERROR_ALREADY_EXISTS, GetLastError());
    ForegroundWindow ours;

    RunningProgram second;
    ASSERT_TRUE(second.started());
    DWORD runTime = second.RunTime(20000);
    CloseHandle(firstCopy);

    EXPECT_GE(runTime, kInstanceWaits);
    EXPECT_EQ(ours.get(), GetForegroundWindow());
}

TEST(SingleInstanceName, HeldFromTheClaimUntilReleased)
{
    auto nameExists = [] {
        HANDLE probe = CreateMutexW(nullptr, FALSE, L"Corvane.KTLX.App");
        bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        CloseHandle(probe);
        return existed;
    };
    ASSERT_FALSE(nameExists());
    ASSERT_TRUE(EnsureSingleInstance(L"Corvane Application and Driver Installer"));
    EXPECT_TRUE(nameExists());
    ReleaseSingleInstance();
    EXPECT_FALSE(nameExists());
}
