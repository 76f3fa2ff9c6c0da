/*
 * Checks the two system install runs, RunCustomSystemInstall and RunSilentSystemInstall, with
 * catalogue items whose installer is a test program that writes a marker and appends to the log.
 * SystemRun clears the machine-wide work folder, the clean-up batch and its RunOnce value before
 * and after each test. It also seeds the CD's BIN folder with the batch a completed run must copy.
 * Each test then checks where an installer ran (its copy under the work folder or the CD), which
 * copies were removed, what continuation state was left for a resume, whether the RunOnce clean-up
 * was registered, and the history lines. IsContainedPath gets a table test of the relative paths
 * the run may copy and remove.
 */
#include "engine/system_install_runs.h"

#include "install_run_fixture.h"

#include "engine/continuation.h"
#include "engine/file_tree.h"
#include "engine/install_run.h"
#include "framework/text.h"
#include "platform/environment.h"
#include "support/run_once_cleanup.h"
#include "support/test_installer.h"

namespace {

using Names = std::vector<std::wstring>;

// The run is expected to copy BIN\CBCDDEL.BAT to this path and to register this same path as the
// RunOnce clean-up value.
const wchar_t kCleanupBatch[] = L"C:\\CBCDDEL.BAT";

// The work folder, the clean-up batch and its RunOnce value are machine-wide: each test starts
// without them and leaves none behind.
class SystemRun : public InstallRunTest {
protected:
    // Clears leftovers first, so a test that failed earlier cannot leave a work folder or a
    // RunOnce value behind for this one.
    SystemRun()
    {
        RemoveMachineState();
        CreateDirectoryW((cd / L"BIN").c_str(), nullptr);
        // The content only has to be recognisable, because the completion test compares the copy
        // with this file byte for byte.
        WriteFileBytes(cd / L"BIN\\CBCDDEL.BAT", "rd /s /q C:\\KTLXTMP\r\n");
    }
    ~SystemRun() override
    {
        // Moves the current directory out of the work folder first, since Windows cannot remove a
        // folder that is a process's current directory.
        SetCurrentDirectoryW(SystemTempPath().c_str());
        RemoveMachineState();
    }

    // The work folder path is deleted both as a file and as a tree, because BlockWorkFolder leaves
    // a plain file there.
    static void RemoveMachineState()
    {
        DeleteFileW(kWorkFolder);
        DeleteTree(kWorkFolder);
        DeleteFileW(kCleanupBatch);
        DeleteRunOnceCleanup();
    }

    // An item whose installer lies in its own folder on the CD, as the work-folder copy needs.
    CInstallObject& AddFolderItem(CInstallObjectArray& catalogue, const std::wstring& name, const std::wstring& path,
                                  int reboot = RebootNo)
    {
        // Creates the whole folder chain on the CD, e.g. SETUP then SETUP\APP, and puts the test
        // installer inside it. The run can then copy that folder alone.
        CreateFolderPath(cd / path);
        CopyTestInstaller(cd / (path + L"\\TESTINST.EXE"));
        CInstallObject& item = AddItem(catalogue, name, 1, reboot);
        item.AutoPath = path;
        // The marker goes to the fixture's own folder rather than the work folder. It therefore
        // survives the removal of the copy it was written from.
        item.AutoCommand = L"TESTINST.EXE /log=" + Quoted(log) + L" /name=" + name + L" /marker=" + Quoted(Marker(name));
        return item;
    }
    std::wstring Marker(const std::wstring& name) const { return work / (name + L".marker"); }
    // The history's event for an item run from its copy in the work folder.
    static std::wstring FinishedInWorkFolder(const wchar_t* run, const CInstallObject& item)
    {
        // For AutoPath "APPA" the expected folder is the work folder plus "\APPA", and the
        // expected command is that folder plus "\TESTINST.EXE /log=…", the item's AutoCommand with
        // the copy's path in front.
        const std::wstring folder = std::wstring(kWorkFolder) + L"\\" + item.AutoPath;
        return FinishedEvent(run, item.Title, 0, folder + L"\\" + item.AutoCommand, folder);
    }
    // A plain file at the work folder path keeps the run from creating the folder, so every item
    // has to fall back to the CD.
    void BlockWorkFolder() const { WriteFileBytes(kWorkFolder, "not a folder"); }
};

TEST_F(SystemRun, CopiesEachItemIntoTheWorkFolderRunsItThereAndRemovesTheCopy)
{
    AddFolderItem(app.m_continuationCatalogue, L"A", L"SETUP\\APP");
    // The list was made from the user's choices: the check marks are not looked at again.
    CInstallObject& unchecked = AddFolderItem(app.m_continuationCatalogue, L"B", L"OTHER");
    // Both flags are cleared so that neither the user's check nor the minimum selection marks B.
    unchecked.Selected = unchecked.MinimumSelected = false;
    EXPECT_TRUE(RunCustomSystemInstall(Records(), progress));
    EXPECT_EQ((Names{L"A", L"B"}), Installed());
    InstallerMarker a = ReadInstallerMarker(Marker(L"A"));
    // The installer's current folder was its copy. The expectation is written with a lower-case
    // drive, so the comparison ignores case.
    EXPECT_TRUE(EqualNoCase(L"c:\\KTLXTMP\\SETUP\\APP", a.folder)) << a.folder;
    // A find result of 0 means the command line starts with the copy's full path, followed by the
    // arguments.
    EXPECT_EQ(0u, a.commandLine.find(L"c:\\KTLXTMP\\SETUP\\APP\\TESTINST.EXE ")) << a.commandLine;
    EXPECT_EQ(SW_HIDE, a.show);
    // The copy's parent SETUP is gone too, not only SETUP\APP.
    EXPECT_FALSE(PathExists(L"c:\\KTLXTMP\\SETUP"));
    EXPECT_FALSE(PathExists(L"c:\\KTLXTMP\\OTHER"));
    // Completion: nothing left to resume, and the work folder goes at the next log-on.
    EXPECT_FALSE(FileExists(app.m_strTempPath + L"INSTALL.INI"));
    EXPECT_EQ(L"(none)", ContinueFileNow());
    EXPECT_FALSE(FileExists(StartupShortcutPath(app.m_nOSType)));
    EXPECT_EQ(ReadFileBytes(cd / L"BIN\\CBCDDEL.BAT"), ReadFileBytes(kCleanupBatch));
    EXPECT_EQ(kCleanupBatch, RunOnceCleanupValue());
}

TEST_F(SystemRun, WithoutAWorkFolderEveryItemRunsFromTheCDAndNoCleanupIsLeft)
{
    BlockWorkFolder();
    AddFolderItem(app.m_continuationCatalogue, L"A", L"SETUP\\APP");
    AddFolderItem(app.m_continuationCatalogue, L"B", L"OTHER");
    EXPECT_TRUE(RunCustomSystemInstall(Records(), progress));
    EXPECT_EQ((Names{L"A", L"B"}), Installed());
    EXPECT_TRUE(EqualNoCase(cd / L"SETUP\\APP", ReadInstallerMarker(Marker(L"A")).folder));
    // Run from the CD, the command line starts with the bare installer name rather than a full
    // path.
    EXPECT_EQ(0u, ReadInstallerMarker(Marker(L"A")).commandLine.find(L"TESTINST.EXE "));
    EXPECT_TRUE(EqualNoCase(cd / L"OTHER", ReadInstallerMarker(Marker(L"B")).folder));
    // Nothing was copied, so neither the batch nor its RunOnce value is written.
    EXPECT_FALSE(FileExists(kCleanupBatch));
    EXPECT_EQ(L"(none)", RunOnceCleanupValue());
}

// Removing the copy afterwards must never reach outside the work folder.
TEST_F(SystemRun, ATreeThatWouldLeaveTheWorkFolderRunsFromTheCD)
{
    CreateFolderPath(cd / L"APP");
    // "SUB\..\APP" names the same folder as "APP" but is not accepted as contained, so the run
    // uses the CD folder.
    AddFolderItem(app.m_continuationCatalogue, L"A", L"APP").AutoPath = L"SUB\\..\\APP";
    // KEEP shows that no removal reached the rest of the work folder.
    ASSERT_TRUE(CreateFolderPath(L"c:\\KTLXTMP\\KEEP"));
    EXPECT_TRUE(RunCustomSystemInstall(Records(), progress));
    EXPECT_EQ((Names{L"A"}), Installed());
    EXPECT_TRUE(EqualNoCase(cd / L"APP", ReadInstallerMarker(Marker(L"A")).folder));
    EXPECT_TRUE(FolderExists(L"c:\\KTLXTMP\\KEEP"));
    EXPECT_FALSE(PathExists(L"c:\\KTLXTMP\\SUB"));
}

TEST(ContainedPath, OnlyRelativePathsThatStayInsideAreCopiedAndRemoved)
{
    // Forward slashes count as separators too. A ".." component is refused, while dots inside a
    // name such as "A..B" are allowed. Empty, rooted and drive-qualified paths ("C:X" included)
    // are refused.
    struct Case {
        const wchar_t* path;
        bool contained;
    } cases[] = {
        {L"SETUP\\APP", true}, {L"APP", true}, {L"A..B\\C", true},   {L"", false},
        {L"..", false},        {L"..\\X", false}, {L"A\\..\\..\\X", false}, {L"A/../X", false},
        {L"\\WINDOWS", false}, {L"C:\\X", false}, {L"C:X", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.contained, IsContainedPath(c.path)) << std::string(c.path, c.path + wcslen(c.path));
}

// Installers that copy what a restart in their middle would find.
TEST_F(SystemRun, KeepsContinuationCatalogueCopyAndShortcutCurrentBeforeEveryItem)
{
    BlockWorkFolder();
    DeleteStartupShortcut(app);
    // While item A runs, its command copies the continuation file, the catalogue copy and the
    // startup shortcut into the fixture folder. This captures what existed at that moment.
    const std::wstring snapshot = L"cmd.exe /c copy /y " + Quoted(ContinueFilePath(app)) + L" " +
                                  Quoted(work / L"A.ST") + L" & copy /y " + Quoted(app.m_strTempPath + L"INSTALL.INI") +
                                  L" " + Quoted(work / L"A.INI") + L" & copy /y " +
                                  Quoted(StartupShortcutPath(app.m_nOSType)) + L" " + Quoted(work / L"A.LNK");
    AddItem(app.m_continuationCatalogue, L"A").AutoCommand = snapshot;
    AddItem(app.m_continuationCatalogue, L"B");
    EXPECT_TRUE(RunCustomSystemInstall(Records(), progress));
    std::wstring text;
    ASSERT_TRUE(ReadUtf16File(work / L"A.ST", text));
    // The continuation text while A runs is the same text a stop or a restart leaves behind
    // elsewhere in these tests.
    EXPECT_EQ(L",0,1,1", text);
    ASSERT_TRUE(ReadUtf16File(work / L"A.INI", text));
    EXPECT_EQ(0u, text.find(L"[System]\r\n"));
    // The catalogue copy still lists B, which has not run yet.
    EXPECT_NE(std::wstring::npos, text.find(L"\r\n[1]\r\nTitle=Item B\r\n"));
    // The shortcut was deleted beforehand, so the run itself created it before starting A.
    EXPECT_TRUE(FileExists(work / L"A.LNK"));
}

// Whichever way the program resumes, the queue's indexes must find their items in the copy: the
// silent run's copy is always its whole catalogue, also before an item and a "before" restart.
TEST_F(SystemRun, SilentRunInstallsTheAutomaticCatalogueAndLeavesAllOfItForTheResume)
{
    CInstallObject& a = AddFolderItem(app.m_autoInstallCatalogue, L"A", L"APPA");
    CInstallObject& b = AddFolderItem(app.m_autoInstallCatalogue, L"B", L"APPB", RebootBefore);
    // The silent run ignores selection: both automatic items count although neither is checked.
    for (CInstallObject* item : {&a, &b})
        item->Selected = item->MinimumSelected = false;
    // X is only in the continuation catalogue, which the silent run must not use.
    AddFolderItem(app.m_continuationCatalogue, L"X", L"APPX");
    // Collects the restart requests so the test can count them.
    RestartRequests restarts(true);
    EXPECT_TRUE(RunSilentSystemInstall(Records(), progress));
    // Only A runs, because B's restart before it is requested first and ends the run.
    EXPECT_EQ((Names{L"A"}), Installed());
    EXPECT_EQ(1u, restarts.requests().size());
    EXPECT_EQ(18, TakeQuitCode());
    // The resume state stays: the continuation file, the startup shortcut and the catalogue copy
    // holding both items at indexes 0 and 1.
    EXPECT_EQ(L",0,1,1", ContinueFileNow());
    EXPECT_TRUE(FileExists(StartupShortcutPath(app.m_nOSType)));
    std::wstring copy;
    ASSERT_TRUE(ReadUtf16File(app.m_strTempPath + L"INSTALL.INI", copy));
    EXPECT_NE(std::wstring::npos, copy.find(L"\r\n[0]\r\nTitle=Item A\r\n"));
    EXPECT_NE(std::wstring::npos, copy.find(L"\r\n[1]\r\nTitle=Item B\r\n"));
    EXPECT_EQ(std::wstring::npos, copy.find(L"Item X"));
    // A restart pending: the work folder's clean-up is not due yet.
    EXPECT_EQ(L"(none)", RunOnceCleanupValue());
    EXPECT_EQ((Names{L"[silent] run started: 2 item(s) to install", FinishedInWorkFolder(L"silent", a),
                     L"[silent] restart before \"Item B\": requested; the run resumes at position 2",
                     L"[silent] run ended: the system restarts"}),
              History());
}

// A tree that cannot be copied whole: its half copy goes, and the rest of the run uses the CD.
TEST_F(SystemRun, ACopyThatFailsGivesUpTheWorkFolderForTheRestOfTheRun)
{
    AddFolderItem(app.m_continuationCatalogue, L"A", L"APPA");
    AddFolderItem(app.m_continuationCatalogue, L"B", L"APPB");
    // The locked file is opened with share mode 0, so copying APPA's tree fails partway.
    const std::wstring locked = cd / L"APPA\\LOCKED.DAT";
    WriteFileBytes(locked, "in use");
    HANDLE inUse = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, inUse);
    bool result = RunCustomSystemInstall(Records(), progress);
    // The handle is closed only after the run, so the file stays locked for the whole copy
    // attempt.
    CloseHandle(inUse);
    EXPECT_TRUE(result);
    EXPECT_EQ((Names{L"A", L"B"}), Installed());
    EXPECT_TRUE(EqualNoCase(cd / L"APPA", ReadInstallerMarker(Marker(L"A")).folder));
    // B also runs from the CD: once a copy fails, the work folder is not tried again.
    EXPECT_TRUE(EqualNoCase(cd / L"APPB", ReadInstallerMarker(Marker(L"B")).folder));
    // The half copy of APPA was removed.
    EXPECT_FALSE(PathExists(L"c:\\KTLXTMP\\APPA"));
    EXPECT_EQ(L"(none)", RunOnceCleanupValue());
}

TEST_F(SystemRun, ResumedCustomRunGoesOnFromItsPositionWithoutRewritingTheReloadedCopy)
{
    AddFolderItem(app.m_continuationCatalogue, L"A", L"APPA", RebootBefore);
    AddFolderItem(app.m_continuationCatalogue, L"B", L"APPB", RebootBefore);
    Resume(2, 1);
    // Marks the catalogue as reloaded, so the run must not rewrite the copy it came from.
    app.m_bContinuationLoaded = true;
    RestartRequests restarts(true);
    EXPECT_TRUE(RunCustomSystemInstall(Records(), progress));
    EXPECT_EQ((Names{L"B"}), Installed());
    // No restart is requested for B although it wants one before it: the run resumes at B's
    // position after that restart.
    EXPECT_TRUE(restarts.requests().empty());
    EXPECT_EQ(kCleanupBatch, RunOnceCleanupValue());
    EXPECT_EQ((Names{L"[custom] run resumed after a restart at position 2 of 2",
                     FinishedInWorkFolder(L"custom", app.m_continuationCatalogue.GetAt(1)),
                     L"[custom] run ended: completed"}),
              History());
}

// Stop after the item: the run ends as soon as the installer has, and what a resume needs stays.
TEST_F(SystemRun, StopAfterTheItemEndsAtOnceLeavingTheResumeState)
{
    CInstallObject& a = AddFolderItem(app.m_continuationCatalogue, L"A", L"APPA");
    // The installer keeps running for a while, so the stop can be pressed while A is still under
    // way.
    a.AutoCommand += L" /run=3000";
    AddFolderItem(app.m_continuationCatalogue, L"B", L"APPB");
    bool result = true;
    if (!RunAndStop(1033, [&] { result = RunCustomSystemInstall(Records(), progress); }))
        FAIL() << "the progress window did not appear";
    // A run stopped by the user returns false.
    EXPECT_FALSE(result);
    EXPECT_EQ((Names{L"A"}), Installed());
    // A's copy is still removed after the stop.
    EXPECT_FALSE(PathExists(L"c:\\KTLXTMP\\APPA"));
    // The continuation file and the catalogue copy stay for a resume, but no startup shortcut is
    // left and no clean-up is registered.
    EXPECT_EQ(L",0,1,1", ContinueFileNow());
    EXPECT_TRUE(FileExists(app.m_strTempPath + L"INSTALL.INI"));
    EXPECT_FALSE(FileExists(StartupShortcutPath(app.m_nOSType)));
    EXPECT_EQ(L"(none)", RunOnceCleanupValue());
    EXPECT_EQ((Names{L"[custom] run started: 2 item(s) to install", FinishedInWorkFolder(L"custom", a),
                     L"[custom] stopped by the user after the current item at position 1",
                     L"[custom] run ended: stopped by the user"}),
              History());
}

} // namespace
