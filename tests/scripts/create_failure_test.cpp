/*
 * Checks how the catalogue and pre-boot writers behave when their target file cannot be created.
 * They show a Retry/Cancel warning that names the file, try again on Retry, and return 0 on
 * Cancel. ScriptedMessageBox answers prompts from a list and records them. CreateFolderAndRetry
 * takes the place of the message-box handler, creating the missing folder before it answers Retry.
 */
#include "framework/overrides.h"
#include "scripts/catalogue_writer.h"
#include "scripts/preboot_scripts.h"
#include "script_test_support.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"

#include <windows.h>

namespace {

// Compared verbatim with each prompt; the text uses bare \n line breaks.
std::wstring CreateFailedText(const std::wstring& path)
{
    return L"ERROR: The file \"" + path +
           L"\" could not be created.\n\nPlease make sure the diskette is in drive A:\nand the diskette is not "
           L"write protected.";
}

class CreateFailure : public ScriptTest {
protected:
    // SetUp never creates the missing folder, so the first attempt to write INSTALL.INI inside it
    // fails.
    void SetUp() override
    {
        missing = folder / L"missing";
        start.m_strTempPath = missing + L"\\";
        target = missing + L"\\INSTALL.INI";
    }

    TempFolder folder;
    std::wstring missing;
    std::wstring target;
};

// Answers Retry once the folder has appeared, as a user who fixed the cause would.
std::wstring g_folderToCreate;
// As a free function this handler holds no state of its own, so the folder to create comes through
// the global.
int CreateFolderAndRetry(const std::wstring&, const std::wstring&, UINT)
{
    CreateDirectoryW(g_folderToCreate.c_str(), nullptr);
    return IDRETRY;
}

} // namespace

TEST_F(CreateFailure, RetryTriesAgainAndCancelGivesUpWithoutAFile)
{
    CInstallObjectArray catalogue;
    // Retry and then Cancel should give exactly two identical prompts.
    ScriptedMessageBox boxes({IDRETRY, IDCANCEL});
    EXPECT_EQ(0, WriteWorkCatalogue(start, queue, catalogue, 0));
    ASSERT_EQ(2u, boxes.shown().size());
    for (const ShownMessage& box : boxes.shown()) {
        EXPECT_EQ(CreateFailedText(target), box.text);
        EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL), box.buttons());
        EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), box.icon());
    }
    // Giving up creates nothing, not even the folder.
    EXPECT_FALSE(PathExists(missing));
}

TEST_F(CreateFailure, RetryWritesOnceTheCauseIsGone)
{
    CInstallObjectArray catalogue;
    g_folderToCreate = missing;
    auto previous = Overrides().messageBox;
    // The previous handler is restored right after the call, so other tests see it again.
    Overrides().messageBox = &CreateFolderAndRetry;
    int result = WriteWorkCatalogue(start, queue, catalogue, 0);
    Overrides().messageBox = previous;
    EXPECT_EQ(1, result);
    EXPECT_EQ(L"[System]\r\n", Utf16FileText(target).substr(0, 10));
}

// Without WinPE the pre-boot files go to the diskette. The test prefix normally has no drive A:,
// so the prompt names the file; where a diskette folder is mapped, the file lands there.
TEST_F(CreateFailure, DisketteTargetsWithoutWinPE)
{
    CInstallObjectArray catalogue;
    bool writeRequested = false;
    struct Target {
        std::wstring path;
        std::function<int()> write;
    } targets[] = {
        {L"A:\\INSTALL.INI", [&] { return WriteDisketteCatalogue(catalogue, 0, writeRequested); }},
        {L"A:\\DETECT.BAT", [&] { return WriteDetectionScript(catalogue, 0); }},
        {L"A:\\SETPART.BAT", [&] { return WritePartitionScript(catalogue); }},
        {L"A:\\BVER.BAT", [&] { return MarkVersionScript(catalogue, 0); }},
    };
    // On hosts without drive A:, each writer should prompt once and return 0 on Cancel.
    bool driveA = GetDriveTypeW(L"A:\\") != DRIVE_NO_ROOT_DIR;
    for (const Target& t : targets) {
        SCOPED_TRACE(std::string(t.path.begin(), t.path.end()));
        ScriptedMessageBox boxes({IDCANCEL});
        int result = t.write();
        if (driveA) {
            EXPECT_EQ(1, result);
            EXPECT_TRUE(PathExists(t.path));
            DeleteFileW(t.path.c_str());
        } else {
            EXPECT_EQ(0, result);
            ASSERT_EQ(1u, boxes.shown().size());
            EXPECT_EQ(CreateFailedText(t.path), boxes.shown()[0].text);
        }
    }
}
