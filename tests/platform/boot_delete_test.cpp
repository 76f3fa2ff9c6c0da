/*
 * Tests scheduling an installer file for removal at restart. WriteWinInitRename edits the [rename]
 * section of a WinInit.Ini-style file, and ScheduleDeleteAtBoot asks the system to remove the file
 * at restart. Each rename case writes its starting bytes into a fresh temporary folder and
 * compares the whole file byte for byte afterwards.
 */
#include "platform/boot_delete.h"

#include "framework/text.h"
#include "support/pending_renames.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(WinInitRename, LineGoesUnderTheRenameSection)
{
    // A deletion is written as NULL= followed by the file, with CRLF line endings.
    const std::string line = "NULL=C:\\TEMP\\INSTALL.EXE\r\n";
    struct Case {
        const char* name;
        bool fileExists;
        std::string before, after;
    } cases[] = {
        {"no file", false, "", "[rename]\r\n" + line},
        {"empty file", true, "", "[rename]\r\n" + line},
        {"no section", true, "[boot]\r\nx=1\r\n", "[boot]\r\nx=1\r\n[rename]\r\n" + line},
        {"section in other case", true, "[Rename]\r\nA=B\r\n[z]\r\n", "[Rename]\r\n" + line + "A=B\r\n[z]\r\n"},
        {"section last, unterminated", true, "[x]\r\n[RENAME]", "[x]\r\n[RENAME]\r\n" + line},
        {"last line unterminated", true, "[boot]\r\nx=1", "[boot]\r\nx=1\r\n[rename]\r\n" + line},
    };
    for (const Case& c : cases) {
        TempFolder windows;
        std::wstring ini = windows / L"WinInit.Ini";
        // Without a file the call must create it. The header is matched in any letter case, and
        // the new line goes right after it.
        if (c.fileExists)
            WriteFileBytes(ini, c.before);
        EXPECT_TRUE(WriteWinInitRename(ini, L"C:\\TEMP\\INSTALL.EXE", L"")) << c.name;
        EXPECT_EQ(c.after, ReadFileBytes(ini)) << c.name;
    }
}

TEST(WinInitRename, MoveToANewPathAndUnopenableFile)
{
    TempFolder windows;
    std::wstring ini = windows / L"WinInit.Ini";
    // A move is written with the new path as the key and the old path as the value.
    EXPECT_TRUE(WriteWinInitRename(ini, L"C:\\OLD.EXE", L"C:\\NEW.EXE"));
    EXPECT_EQ("[rename]\r\nC:\\NEW.EXE=C:\\OLD.EXE\r\n", ReadFileBytes(ini));
    // Fails when the folder meant to hold the file does not exist.
    EXPECT_FALSE(WriteWinInitRename(windows / L"missing\\WinInit.Ini", L"C:\\OLD.EXE", L""));
}

TEST(ScheduleDeleteAtBoot, SystemThatMovesFilesAtRestartIsAsked)
{
    TempFolder folder;
    std::wstring file = folder / L"INSTALL.EXE";
    WriteFileBytes(file, "x");
    // The value accumulates over runs: only an entry added by this call counts.
    size_t before = CountOccurrences(PendingRenames(), file);
    // The system accepted the request, so no WinInit.Ini was needed.
    EXPECT_FALSE(ScheduleDeleteAtBoot(file));
    EXPECT_EQ(before + 1, CountOccurrences(PendingRenames(), file));
}
