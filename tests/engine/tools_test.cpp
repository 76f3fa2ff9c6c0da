// The CD's small programs, run as the installer runs them.
#include "engine/process_runner.h"

#include "exit_code.h"

#include "support/test_files.h"
#include "support/test_installer.h"

#include <gtest/gtest.h>

namespace {

// Wraps the text in double quotes as it is; quotes inside it are not escaped.
std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// Runs a command line hidden and returns its exit code (-1 when it did not start).
int RunHidden(const std::wstring& commandLine)
{
    PROCESS_INFORMATION process;
    // The child starts in the system temp folder, hidden.
    if (StartProcess(commandLine, SystemTempPath(), SW_HIDE, process) != ERROR_SUCCESS)
        return -1;
    return WaitForExitCode(process);
}

TEST(ConsoleLauncher, RunsTheCommandAsGivenAndReturnsItsExitCode)
{
    TempFolder folder;
    const std::wstring marker = folder / L"marker.txt";
    const std::wstring launcher = Quoted(BuiltProgramPath(L"SHELLRUN.EXE"));
    // 1603 is larger than a byte, so the launcher must pass the whole exit code through.
    for (int exitCode : {0, 7, 1603}) {
        SCOPED_TRACE(exitCode);
        DeleteFileW(marker.c_str());
        std::wstring command = Quoted(BuiltProgramPath(L"TESTINST.EXE")) + L" /exit=" + std::to_wstring(exitCode) +
                               L" /marker=" + Quoted(marker);
        // Two blanks separate the launcher from the command, yet the installer must see exactly
        // the command. The launcher therefore drops the blanks in front of it.
        EXPECT_EQ(exitCode, RunHidden(launcher + L"  " + command));
        InstallerMarker seen = ReadInstallerMarker(marker);
        EXPECT_EQ(command, seen.commandLine);
        EXPECT_EQ(SW_HIDE, seen.show);  // shown as the launcher was asked to be
    }
}

TEST(ConsoleLauncher, CommandThatCannotRunEndsWithTheInterpretersCode)
{
    // A program that does not exist and an empty command both end with the same code.
    EXPECT_EQ(9009, RunHidden(Quoted(BuiltProgramPath(L"SHELLRUN.EXE")) + L" Z:\\no\\such\\program.exe"));
    EXPECT_EQ(9009, RunHidden(Quoted(BuiltProgramPath(L"SHELLRUN.EXE"))));
}

TEST(CleanupTool, RemovesTheWorkFolderOnlyWhenAskedWithI)
{
    const std::wstring workFolder = L"c:\\KTLXTMP";
    CreateDirectoryW(workFolder.c_str(), nullptr);
    CreateDirectoryW((workFolder + L"\\APP").c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(workFolder + L"\\APP\\setup.exe", "x"));
    // The read-only file checks that removal copes with read-only attributes.
    SetFileAttributesW((workFolder + L"\\APP\\setup.exe").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring tool = Quoted(BuiltProgramPath(L"RemoveKtlxTmp.exe"));

    // With any argument but "i", the tool returns 2 and removes nothing.
    EXPECT_EQ(2, RunHidden(tool + L" x"));
    EXPECT_TRUE(PathExists(workFolder + L"\\APP\\setup.exe"));
    EXPECT_EQ(0, RunHidden(tool + L" i"));
    EXPECT_FALSE(PathExists(workFolder));
    EXPECT_EQ(0, RunHidden(tool + L" i"));  // nothing left is fine
}

TEST(TestInstaller, OptionsFromTheEnvironmentAndTheCommandLine)
{
    TempFolder folder;
    const std::wstring marker = folder / L"marker.txt";
    // The options come from the environment while this object lives. The first run therefore exits
    // with 4 and writes the marker without any arguments.
    TestInstallerOptions options(L"/exit=4 /marker=" + Quoted(marker));
    EXPECT_EQ(4, RunHidden(Quoted(BuiltProgramPath(L"TESTINST.EXE"))));
    EXPECT_TRUE(ReadInstallerMarker(marker).written);
    EXPECT_EQ(9, RunHidden(Quoted(BuiltProgramPath(L"TESTINST.EXE")) + L" /exit=9"));  // the command line wins
}

} // namespace
