/*
 * Tests InstallHistory, which adds one line per install event to a UTF-8 log, each line tagged
 * with the run kind in brackets. An object is made for one run kind and one path, and each event
 * method writes its line during the call, so a later object on the same path continues the same
 * file. The tests cover a run that restarts and resumes, text that must stay on one line, logs
 * that cannot be written, a log that has grown too large and is moved aside, and the default
 * location.
 */
#include "engine/install_history.h"

#include "framework/text.h"
#include "support/history_log.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <vector>

TEST(InstallHistory, RecordsEveryEventOfARunAndItsResume)
{
    TempFolder folder(L"history");
    const std::wstring path = folder / L"Corvane\\InstallHistory.log";
    const HistoryStep chipset = {L"Corvane Chipset Driver", L"SETUP.EXE -s", L"R:\\APPS\\CHIPSET"};
    const HistoryStep video = {L"Corvane Graphics Driver", L"SETUP.EXE -s", L"R:\\APPS\\VIDEO"};
    {
        InstallHistory history(HistoryRun::Applications, path);
        history.RunStarted(3);
        history.StepFinished(chipset, 0, 2150);
        // The position argument counts from zero and is shown counting from one: 1 gives "resumes
        // at position 2". The final true gives "requested".
        history.RestartRequested(HistoryRestart::After, chipset.title, 1, true);
        history.RunEnded(HistoryEnd::Restarting);
    }
    // After the restart a new process appends to the same log.
    InstallHistory resumed(HistoryRun::Applications, path);
    // RunResumed(1, 3) appears as "position 2 of 3".
    resumed.RunResumed(1, 3);
    // With false the restart before the item is reported as refused by the system and the run goes
    // on.
    resumed.RestartRequested(HistoryRestart::Before, video.title, 1, false);
    resumed.StepNotStarted(video, ERROR_FILE_NOT_FOUND);
    resumed.StepFinished({L"Pre-install command", L"PRE.BAT", L"R:\\BIN"}, 3010, 60000);
    // The second argument is the zero-based position, so 2 shows as 3. A first argument of 1 gives
    // "after the current item", while 2 in the next test gives "at once".
    resumed.StoppedByUser(1, 2);
    resumed.EndOfRunRestart(false, false);
    resumed.RunEnded(HistoryEnd::StoppedByUser);

    std::vector<std::wstring> lines = HistoryLines(path);
    // The entry at index 6 is null because its text includes the system's message for the error,
    // which varies; it is checked separately after the loop.
    const wchar_t* expected[] = {
        L"[applications] run started: 3 item(s) to install",
        L"[applications] item \"Corvane Chipset Driver\": exit code 0 after 2.1 s; command \"SETUP.EXE -s\" in "
        L"\"R:\\APPS\\CHIPSET\"",
        L"[applications] restart after \"Corvane Chipset Driver\": requested; the run resumes at position 2",
        L"[applications] run ended: the system restarts",
        L"[applications] run resumed after a restart at position 2 of 3",
        L"[applications] restart before \"Corvane Graphics Driver\": refused by the system; the run goes on",
        nullptr,  // the system's own text for the error follows the code
        L"[applications] item \"Pre-install command\": exit code 3010 after 60.0 s; command \"PRE.BAT\" in \"R:\\BIN\"",
        L"[applications] stopped by the user after the current item at position 3",
        L"[applications] restart at the end of the run: declined by the user",
        L"[applications] run ended: stopped by the user",
    };
    ASSERT_EQ(std::size(expected), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (expected[i]) {
            EXPECT_EQ(expected[i], HistoryEvent(lines[i])) << i;
        }
    }
    // rfind with a start of 0 is a starts-with test on the event text.
    EXPECT_EQ(0u, HistoryEvent(lines[6]).rfind(L"[applications] item \"Corvane Graphics Driver\": not started, error 2 (", 0))
        << lines[6].c_str();
    EXPECT_NE(std::wstring::npos, lines[6].find(L"); command \"SETUP.EXE -s\" in \"R:\\APPS\\VIDEO\""));
}

TEST(InstallHistory, NamesTheRunKindAndKeepsEachEventOnOneLine)
{
    TempFolder folder(L"history");
    const std::wstring path = folder / L"history.log";
    // 999 ms shows as "0.9 s", so tenths are cut rather than rounded. The CR and the LF in the
    // title each become a blank, which gives the two blanks before "second line".
    InstallHistory(HistoryRun::Silent, path).StepFinished({L"Pilote Wi\u2011Fi \u00e9t\u00e9\r\nsecond line", L"A.EXE", L"C:\\KTLXTMP"}, 1, 999);
    InstallHistory(HistoryRun::Custom, path).StoppedByUser(2, 0);
    std::vector<std::wstring> lines = HistoryLines(path);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"[silent] item \"Pilote Wi\u2011Fi \u00e9t\u00e9  second line\": exit code 1 after 0.9 s; command \"A.EXE\" "
              L"in \"C:\\KTLXTMP\"",
              HistoryEvent(lines[0]));
    EXPECT_EQ(L"[custom] stopped by the user at once at position 1", HistoryEvent(lines[1]));
    std::string bytes = ReadFileBytes(path);
    // The accented letters must appear in their UTF-8 form in the raw bytes.
    EXPECT_NE(std::string::npos, bytes.find("\xC3\xA9t\xC3\xA9")) << "the text is UTF-8";
}

// Writing never stops an install: a log that cannot be written is skipped without a sign.
TEST(InstallHistory, ALogThatCannotBeWrittenIsSkipped)
{
    TempFolder folder(L"history");
    // A file named NotAFolder blocks any attempt to use that name as a folder.
    WriteFileBytes(folder / L"NotAFolder", "x");
    const std::wstring unwritable[] = {
        folder / L"NotAFolder\\InstallHistory.log",  // its folder is a file
        folder / L"no\\such\\folders\\InstallHistory.log",
        L"",  // the system named no data folder
    };
    for (const std::wstring& path : unwritable) {
        InstallHistory history(HistoryRun::Applications, path);
        history.RunStarted(1);
        history.StepFinished({L"A", L"A.EXE", L"C:\\"}, 0, 1);
        history.RunEnded(HistoryEnd::Completed);
        // PathExists is only asked when there is a path to ask about.
        EXPECT_FALSE(!path.empty() && PathExists(path)) << path.c_str();
    }
    // The blocking file keeps its content, so the failed writes did not replace it.
    EXPECT_EQ("x", ReadFileBytes(folder / L"NotAFolder"));

    // A log another program holds open without sharing is skipped too, and later runs write again.
    const std::wstring path = folder / L"held.log";
    // Share mode 0 denies any other open of the file while held is open.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    InstallHistory(HistoryRun::Applications, path).RunStarted(2);
    CloseHandle(held);
    InstallHistory(HistoryRun::Applications, path).RunStarted(3);
    std::vector<std::wstring> lines = HistoryLines(path);
    // Only the second run's line is there: the first write was lost while the file was held, and
    // nothing of it was added later.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"[applications] run started: 3 item(s) to install", HistoryEvent(lines[0]));
}

TEST(InstallHistory, ALogGrownTooLargeMovesAsideAtTheNextRun)
{
    TempFolder folder(L"history");
    const std::wstring path = folder / L"InstallHistory.log";
    // A byte-order mark, kHistoryMaxBytes of text and a line end put the file over the limit.
    const std::string full = "\xEF\xBB\xBF" + std::string(kHistoryMaxBytes, 'a') + "\r\n";
    WriteFileBytes(path, full);
    InstallHistory history(HistoryRun::Applications, path);
    history.StepFinished({L"A", L"A.EXE", L"C:\\"}, 0, 1);
    EXPECT_FALSE(PathExists(folder / L"InstallHistory.old.log")) << "only a run's start makes room";
    history.RunStarted(1);
    std::string old = ReadFileBytes(folder / L"InstallHistory.old.log");
    // The old log begins with the whole former content; it also holds the item line that was
    // written before the run started.
    EXPECT_EQ(0u, old.rfind(full, 0)) << "the old log keeps what it had";
    std::vector<std::wstring> lines = HistoryLines(path);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"[applications] run started: 1 item(s) to install", HistoryEvent(lines[0]));
}

// The log lives in the common data folder, outside the work folder the clean-up tool removes.
TEST(InstallHistory, DefaultPlaceIsTheCommonDataFolder)
{
    wchar_t common[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common)));
    EXPECT_EQ(std::wstring(common) + L"\\Corvane\\InstallHistory.log", DefaultInstallHistoryPath());
    // The path must not lie under the KTLXTMP work folder, whatever the letter case.
    EXPECT_EQ(std::wstring::npos, ToUpperCase(DefaultInstallHistoryPath()).find(L"KTLXTMP"));
}
