/*
 * Tests the file-tree helpers. CopyTree copies one folder, given relative to a source root, with
 * everything below it into the same relative place under a destination. DeleteTree and
 * DeleteTopFolder remove folders even when files and folders are read-only, and ReadUtf16File
 * reads a file as UTF-16 text. BuildSourceTree makes the CD-like layout most tests share. Several
 * tests check that relative paths which climb out of their base, or are absolute, are refused and
 * leave content both inside and outside the base untouched.
 */
#include "engine/file_tree.h"

#include "support/test_files.h"
#include "support/test_installer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Read-only becomes the only attribute; the copy and delete helpers must get past it.
void MakeReadOnly(const std::wstring& path) { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY); }

// A CD-like tree: SETUP\APP with files (read-only, as files copied from a CD are), a subfolder,
// and a sibling folder that is not part of the copy.
void BuildSourceTree(const TempFolder& root)
{
    // Parents are listed before children because CreateDirectoryW does not make missing parent
    // folders.
    for (const wchar_t* folder : {L"SETUP", L"SETUP\\APP", L"SETUP\\APP\\DATA", L"SETUP\\OTHER"})
        CreateDirectoryW((root / folder).c_str(), nullptr);
    WriteFileBytes(root / L"SETUP\\APP\\setup.exe", "program");
    // At 70000 bytes the file is larger than 65536, so a copy that stopped after one 64 KiB block
    // would fail the content check.
    WriteFileBytes(root / L"SETUP\\APP\\DATA\\data.cab", std::string(70000, 'd'));
    WriteFileBytes(root / L"SETUP\\OTHER\\other.txt", "other");
    MakeReadOnly(root / L"SETUP\\APP\\setup.exe");
    MakeReadOnly(root / L"SETUP\\APP\\DATA\\data.cab");
    MakeReadOnly(root / L"SETUP\\APP\\DATA");
}

TEST(CopyTree, CopiesTheFolderWithEverythingBelowIt)
{
    TempFolder source, destination;
    BuildSourceTree(source);
    const std::wstring target = destination / L"KTLXTMP";
    // The target folder KTLXTMP does not exist yet, so CopyTree has to make it along with
    // SETUP\APP below it.
    ASSERT_TRUE(CopyTree(L"SETUP\\APP", source.path(), target));
    EXPECT_EQ("program", ReadFileBytes(target + L"\\SETUP\\APP\\setup.exe"));
    EXPECT_EQ(std::string(70000, 'd'), ReadFileBytes(target + L"\\SETUP\\APP\\DATA\\data.cab"));
    // SETUP\OTHER is a sibling of the copied folder and must not be carried along.
    EXPECT_FALSE(PathExists(target + L"\\SETUP\\OTHER"));
}

TEST(CopyTree, ReplacesExistingFilesEvenReadOnlyOnes)
{
    TempFolder source, destination;
    BuildSourceTree(source);
    ASSERT_TRUE(CopyTree(L"SETUP\\APP", source.path(), destination.path()));
    // A second copy over the first, whose files are read-only like their sources.
    SetFileAttributesW((source / L"SETUP\\APP\\setup.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteFileBytes(source / L"SETUP\\APP\\setup.exe", "program, second version");
    // A true result here means the read-only file left by the first copy was replaced, which the
    // next line confirms by its content.
    EXPECT_TRUE(CopyTree(L"SETUP\\APP", source.path(), destination.path()));
    EXPECT_EQ("program, second version", ReadFileBytes(destination / L"SETUP\\APP\\setup.exe"));
}

TEST(CopyTree, FailsWhenTheSourceIsMissingOrAFolderCannotBeMade)
{
    TempFolder source, destination;
    BuildSourceTree(source);
    // A source folder that does not exist is a failure, not an empty copy.
    EXPECT_FALSE(CopyTree(L"SETUP\\MISSING", source.path(), destination.path()));
    // A file where a folder of the destination path should be.
    WriteFileBytes(destination / L"BLOCKED", "file");
    // The destination path itself is a file, so no folder can be made there.
    EXPECT_FALSE(CopyTree(L"SETUP\\APP", source.path(), destination / L"BLOCKED"));
}

TEST(DeleteTree, RemovesReadOnlyFilesAndFolders)
{
    TempFolder root;
    BuildSourceTree(root);
    MakeReadOnly(root / L"SETUP");
    // SETUP is now read-only too, as are DATA and both files below it; every one must go.
    EXPECT_TRUE(DeleteTree(root / L"SETUP"));
    EXPECT_FALSE(PathExists(root / L"SETUP"));
    EXPECT_TRUE(PathExists(root.path()));
    // After the tree is gone, a second call on the missing path reports failure.
    EXPECT_FALSE(DeleteTree(root / L"SETUP"));  // nothing left to remove
}

// Wine shows a Unix symbolic link as a linked folder (a reparse point). The system's own tools,
// which Wine can start (though not wait for), make and remove one.
void RunUnixCommand(const std::string& command)
{
    // The command is widened byte by byte, which keeps ASCII text such as these commands
    // unchanged.
    std::wstring commandLine(command.begin(), command.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    // CreateProcessW may write into the command-line buffer, so a writable string is passed; both
    // handles are closed at once because the process is not waited for.
    if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

TEST(DeleteTree, LeavesWhatALinkedFolderPointsAt)
{
    // The process id in the folder name keeps test processes running side by side apart.
    const std::string unixRoot =
        std::string(CORVANE_BUILD_DIR) + "/delete_tree_link_" + std::to_string(GetCurrentProcessId());
    const std::wstring root = WinePath(unixRoot.c_str());
    for (const wchar_t* folder : {L"", L"\\target", L"\\tree"})
        CreateDirectoryW((root + folder).c_str(), nullptr);
    WriteFileBytes(root + L"\\target\\keep.txt", "keep");
    RunUnixCommand("Z:\\bin\\ln -s " + unixRoot + "/target " + unixRoot + "/tree/link");
    // The link is made by a process that is not waited for, so the test waits until the link shows
    // up.
    ASSERT_TRUE(WaitForFile(root + L"\\tree\\link"));
    DWORD linkAttributes = GetFileAttributesW((root + L"\\tree\\link").c_str());
    // Without the reparse-point attribute the test would delete a plain folder and prove nothing
    // about links.
    ASSERT_TRUE(linkAttributes != INVALID_FILE_ATTRIBUTES && (linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT));

    // (Wine cannot remove the link itself, so the result is not judged here.)
    DeleteTree(root + L"\\tree");
    // Had DeleteTree followed the link, keep.txt would have been deleted through it.
    EXPECT_EQ("keep", ReadFileBytes(root + L"\\target\\keep.txt"));
    RunUnixCommand("Z:\\bin\\rm -rf " + unixRoot);
}

TEST(DeleteTopFolder, RemovesTheFirstComponentOfTheRelativePath)
{
    // Each form has SETUP as its first component: a leading backslash is skipped and a single name
    // is itself the top folder. Every case gets a fresh base because each one deletes SETUP.
    for (const wchar_t* relative : {L"SETUP\\APP", L"\\SETUP\\APP", L"SETUP"}) {
        SCOPED_TRACE(relative);
        TempFolder base;
        BuildSourceTree(base);
        CreateDirectoryW((base / L"KEEP").c_str(), nullptr);
        EXPECT_TRUE(DeleteTopFolder(relative, base.path()));
        EXPECT_FALSE(PathExists(base / L"SETUP"));
        EXPECT_TRUE(PathExists(base / L"KEEP"));
    }
}

// The work folder lies inside an outer folder that holds what must survive.
TEST(DeleteTopFolder, PathsLeadingOutOfTheBaseRemoveNothing)
{
    // These paths climb above the base, name the base itself ("." and ".\SETUP", whose first
    // component is "."), use a dotted name, or are absolute by drive or UNC form. Each must return
    // false with nothing deleted.
    for (const wchar_t* relative : {L"..\\APPS\\X", L".", L".\\SETUP", L"SETUP\\..\\..", L"...\\X", L"C:\\X",
                                    L"\\\\server\\share"}) {
        SCOPED_TRACE(relative);
        TempFolder outer;
        const std::wstring base = outer / L"KTLXTMP";
        CreateDirectoryW(base.c_str(), nullptr);
        CreateDirectoryW((base + L"\\SETUP").c_str(), nullptr);
        CreateDirectoryW((outer / L"APPS").c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(outer / L"APPS\\keep.txt", "keep"));
        ASSERT_TRUE(WriteFileBytes(base + L"\\SETUP\\work.txt", "work"));
        EXPECT_FALSE(DeleteTopFolder(relative, base));
        EXPECT_EQ("keep", ReadFileBytes(outer / L"APPS\\keep.txt"));
        EXPECT_EQ("work", ReadFileBytes(base + L"\\SETUP\\work.txt"));
    }
}

// Entries of a folder, without "." and "..".
std::vector<std::wstring> FolderEntries(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    // The "*" pattern lists every entry; a folder that cannot be listed gives an empty list.
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (wcscmp(entry.cFileName, L".") && wcscmp(entry.cFileName, L".."))
            names.push_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

TEST(CopyTree, PathsLeadingOutOfTheRootsCopyNothing)
{
    // Each path leaves the source or destination root or is absolute; CopyTree must refuse it
    // before making anything.
    for (const wchar_t* relative : {L"..\\keep", L"SETUP\\..\\..\\keep", L".", L"C:\\keep"}) {
        SCOPED_TRACE(relative);
        TempFolder outer;
        const std::wstring source = outer / L"CD";
        const std::wstring destination = outer / L"A\\WORK";
        for (const std::wstring& folder : {source, source + L"\\SETUP", outer / L"keep", outer / L"A", destination})
            CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(outer / L"keep\\keep.txt", "keep"));
        ASSERT_TRUE(WriteFileBytes(source + L"\\SETUP\\setup.exe", "program"));
        EXPECT_FALSE(CopyTree(relative, source, destination));
        // The destination's parent must still hold only WORK, WORK must be empty, and keep must
        // still hold only keep.txt.
        EXPECT_EQ(std::vector<std::wstring>{L"WORK"}, FolderEntries(outer / L"A"));
        EXPECT_TRUE(FolderEntries(destination).empty());
        EXPECT_EQ(std::vector<std::wstring>{L"keep.txt"}, FolderEntries(outer / L"keep"));
    }
}

TEST(ReadUtf16File, EndsAtTheFirstNulAndDropsAnOddByte)
{
    TempFolder folder;
    const std::wstring path = folder / L"text.bin";
    // Two bytes make one character: "A\0B\0" is "AB", a NUL character ends the text, a trailing
    // odd byte is dropped, and an empty file gives empty text.
    struct Case {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {std::string("A\0B\0", 4), L"AB"},
        {std::string("A\0\0\0B\0", 6), L"A"},
        {std::string("A\0B", 3), L"A"},
        {"", L""},
    };
    for (const Case& c : cases) {
        WriteFileBytes(path, c.bytes);
        // The text starts non-empty to show the result replaces it rather than adding to it.
        std::wstring text = L"stale";
        EXPECT_TRUE(ReadUtf16File(path, text));
        EXPECT_EQ(c.expected, text);
    }
    std::wstring text;
    EXPECT_FALSE(ReadUtf16File(folder / L"missing.bin", text));
}

} // namespace
