#pragma once
// Driving the stand-in installer TESTINST.EXE (built in the build folder) from tests.
#include <windows.h>

#include <string>

// What TESTINST.EXE recorded in its marker file when it started.
struct InstallerMarker {
    bool written = false;
    std::wstring commandLine;
    std::wstring folder;
    int show = -1;  // the show mode it was started with; -1 when none was given
};

InstallerMarker ReadInstallerMarker(const std::wstring& path);

// Waits up to `milliseconds` for a file to appear: for programs a test starts without a handle.
bool WaitForFile(const std::wstring& path, DWORD milliseconds = 15000);

// Copies the built TESTINST.EXE to `path` (a stand-in for a CD's program of that name).
bool CopyTestInstaller(const std::wstring& path);

// Options for every TESTINST.EXE started while the object lives (environment TESTINST_OPTIONS),
// for programs whose command line the code under test fixes.
class TestInstallerOptions {
public:
    explicit TestInstallerOptions(const std::wstring& options);
    ~TestInstallerOptions();
    TestInstallerOptions(const TestInstallerOptions&) = delete;
    TestInstallerOptions& operator=(const TestInstallerOptions&) = delete;
};
