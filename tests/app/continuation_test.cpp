/*
 * Tests how the continuation file and the catalogue copy let an interrupted install resume after a
 * restart. They cover the text written, the retry prompt when the file cannot be created, and
 * reading and deleting the file only on an automatic start. They also cover fitting a queue to a
 * catalogue, refusing a damaged copy, and replacing each file whole. Each test works in a
 * temporary folder set as the program's work folder.
 */
#include "app/continuation.h"

#include "app/install_app.h"
#include "app/startup_shortcut.h"
#include "catalogue/catalogue_environment.h"
#include "framework/format.h"
#include "framework/prompt.h"
#include "framework/string_table.h"
#include "scripts/catalogue_writer.h"
#include "scripts/generated_file.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Continuation : public ::testing::Test {
protected:
    // The work folder is given a trailing backslash, and the tests expect CONTINUE.ST directly
    // inside it.
    Continuation()
    {
        app.m_strTitle = ResourceString(IDS_APP_TITLE);
        app.m_strTempPath = temp.path() + L"\\";
        app.m_nOSType = OSWin7_32;
        app.m_strCDExePath = temp / L"INSTALL.EXE";
    }
    // Tests that create a startup shortcut rely on this to remove it afterwards, whatever their
    // outcome.
    ~Continuation() override { DeleteStartupShortcut(app); }

    std::wstring ContinueFile() const { return temp / L"CONTINUE.ST"; }

    CInstallApp app;
    TempFolder temp;
};

TEST_F(Continuation, FileHoldsQueueAndPositionAsUtf16WithoutMarkOrLineEnd)
{
    // The text is a leading comma, the queue's indexes, then the position, all comma-separated:
    // queue {4, 9, 2} at position 1 gives ",4,9,2,1", and an empty queue gives just ",1".
    struct Case {
        IndexList queue;
        int position;
        std::wstring expected;
    } cases[] = {
        {{4, 9, 2}, 1, L",4,9,2,1"},
        {{}, 1, L",1"},
        {{12}, 0, L",12,0"},
    };
    for (const Case& c : cases) {
        app.m_arrContinue = c.queue;
        EXPECT_TRUE(WriteContinueFile(app, c.position));
        // The comparison is over raw bytes, so a byte-order mark or a trailing line end would fail
        // it.
        EXPECT_EQ(Utf16Bytes(c.expected), ReadFileBytes(ContinueFile())) << c.expected;
    }
}

TEST_F(Continuation, FileThatCannotBeCreatedIsAskedForAgain)
{
    const std::wstring expectedText = L"ERROR: The file \"" + ContinueFile() +
                                      L"\" could not be created.\n\nPlease make sure the diskette is in drive A:\n"
                                      L"and the diskette is not write protected.";
    app.m_arrContinue = {3};
    // Both answers are tried, and the old file is recreated and locked again for each.
    for (int answer : {IDRETRY, IDCANCEL}) {
        SCOPED_TRACE(answer);
        WriteFileBytes(ContinueFile(), "old");
        // Share mode 0 makes every other open of the file fail until this handle closes, so the
        // write cannot create the file.
        HANDLE held = CreateFileW(ContinueFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        ScriptedMessageBox prompts({answer});
        // The user closes whatever held the file before answering.
        prompts.BeforeAnswer([&](size_t) { CloseHandle(held); });
        // Retry succeeds because the hook has already released the file; Cancel gives up and
        // returns false.
        EXPECT_EQ(answer == IDRETRY, WriteContinueFile(app, 1));
        ASSERT_EQ(1u, prompts.shown().size());
        EXPECT_EQ(expectedText, prompts.shown()[0].text);
        // The prompt offers Retry and Cancel with a warning icon.
        EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL | MB_ICONWARNING), prompts.shown()[0].type);
        // After Cancel the earlier file is gone too: it would resume at a stale position.
        EXPECT_EQ(answer == IDRETRY, PathExists(ContinueFile()));
        if (answer == IDRETRY) {
            // After the retry the file holds queue {3} at position 1.
            EXPECT_EQ(Utf16Bytes(L",3,1"), ReadFileBytes(ContinueFile()));
        }
    }
}

TEST_F(Continuation, AutomaticStartReadsAndDeletesTheFile)
{
    // The last number is the position: ",4,9,2" is queue {4, 9} at position 2, which is accepted
    // because it equals the queue's length, while ",4,9,3" lies past the end and is rejected. Any
    // malformed input yields an empty queue and position 0, never part of the data.
    struct Case {
        const char* name;
        std::string bytes;
        IndexList queue;
        int position;
    } cases[] = {
        {"example", Utf16Bytes(L",4,9,2,1"), {4, 9, 2}, 1},
        {"empty queue", Utf16Bytes(L",0"), {}, 0},
        // A position beyond the queue names no item: not what the run wrote.
        {"empty queue, position beyond it", Utf16Bytes(L",1"), {}, 0},
        {"position beyond the queue", Utf16Bytes(L",4,9,3"), {}, 0},
        {"position at the end", Utf16Bytes(L",4,9,2"), {4, 9}, 2},
        {"list rule", Utf16Bytes(L"4,\t9\t, 2 ,1"), {4, 9, 2}, 1},
        // Nothing usable: resumed, with nothing left to install.
        {"only NULs", std::string(8, '\0'), {}, 0},
        {"empty file", "", {}, 0},
        {"not a number", Utf16Bytes(L",4,x,1"), {}, 0},
        {"negative index", Utf16Bytes(L",-4,1"), {}, 0},
        {"negative position", Utf16Bytes(L",4,-1"), {}, 0},
        {"8-bit text", ",4,1", {}, 0},
    };
    // Only an automatic start reads the file; every case still expects the file to be deleted.
    app.m_bAuto = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(ContinueFile(), c.bytes);
        ReadContinueFile(app);
        // m_bResumed is set even when nothing usable was read, so the start counts as a resume
        // with nothing left.
        EXPECT_TRUE(app.m_bResumed);
        EXPECT_EQ(c.queue, app.m_arrContinue);
        EXPECT_EQ(c.position, app.m_nContinueValue);
        EXPECT_FALSE(PathExists(ContinueFile()));
    }
}

TEST_F(Continuation, WrittenQueueResumesAfterARestart)
{
    app.m_arrContinue = {3, 0, 5};
    ASSERT_TRUE(WriteContinueFile(app, 2));
    // A second application object, sharing only the work folder, reads back exactly what the first
    // one wrote.
    CInstallApp restarted;
    restarted.m_strTempPath = app.m_strTempPath;
    restarted.m_bAuto = true;
    ReadContinueFile(restarted);
    EXPECT_TRUE(restarted.m_bResumed);
    EXPECT_EQ(IndexList({3, 0, 5}), restarted.m_arrContinue);
    EXPECT_EQ(2, restarted.m_nContinueValue);
}

TEST_F(Continuation, StartWithoutAutoDeletesTheFileUnread)
{
    WriteFileBytes(ContinueFile(), Utf16Bytes(L",4,1"));
    app.m_arrContinue = {7};
    app.m_nContinueValue = 3;
    app.m_bResumed = true;
    // Without AUTO the file is deleted unread, and the continuation state already in the object is
    // cleared, so an old file cannot drive a manual start.
    ReadContinueFile(app);
    EXPECT_FALSE(app.m_bResumed);
    EXPECT_TRUE(app.m_arrContinue.empty());
    EXPECT_EQ(0, app.m_nContinueValue);
    EXPECT_FALSE(PathExists(ContinueFile()));
}

TEST_F(Continuation, AutomaticStartWithoutFileDeletesTheStartupShortcut)
{
    ASSERT_TRUE(CreateStartupShortcut(app));
    app.m_bAuto = true;
    // With no file to resume from, the automatic start removes the shortcut that would start the
    // program again.
    ReadContinueFile(app);
    EXPECT_FALSE(app.m_bResumed);
    EXPECT_FALSE(PathExists(StartupShortcutPath(app.m_nOSType)));
}

TEST_F(Continuation, SystemInstallResumesOnItsCatalogueCopy)
{
    // The catalogue environment is global; it is saved here and restored at the end so that this
    // test's paths do not leak.
    const CatalogueEnvironment savedEnvironment = CatalogueEnv();
    CatalogueEnv().tempPath = app.m_strTempPath;
    CatalogueEnv().exeName = L"INSTALL";
    const std::wstring copy = temp / L"INSTALL.INI";
    std::wstring text = L"[System]\r\nModelName=Aero 5\r\nModelID=Aero 5100\r\n";
    // Two item sections, [0] and [1], make a copy that loads as two items.
    for (const wchar_t* item : {L"0", L"1"})
        text += std::wstring(L"[") + item + L"]\r\nTitle=" + item + L"\r\nLevel=1\r\nFactory=no\r\nMinimum=no\r\n"
                L"Reboot=no\r\nManualPath=APP\r\nManualCommand=SETUP.EXE\r\n";
    struct Case {
        const char* name;
        bool automatic;
        bool copyPresent;
        bool loaded;
        bool copyKept;
    } cases[] = {
        {"stale copy without AUTO", false, true, false, false},
        {"no copy", true, false, false, false},
        {"copy to resume on", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstallApp fresh;
        fresh.m_strTempPath = app.m_strTempPath;
        fresh.m_nOSType = app.m_nOSType;
        fresh.m_strCDExePath = app.m_strCDExePath;
        fresh.m_bAuto = c.automatic;
        DeleteFileW(copy.c_str());
        if (c.copyPresent)
            WriteFileBytes(copy, Utf16Bytes(text));
        // Every case starts with a shortcut, so the last check can tell which cases removed it.
        ASSERT_TRUE(CreateStartupShortcut(fresh));
        ScriptedMessageBox prompts;
        ReadContinuationCatalogueFile(fresh);
        EXPECT_TRUE(prompts.shown().empty());
        EXPECT_EQ(c.loaded, fresh.m_bContinuationLoaded);
        EXPECT_EQ(c.loaded, fresh.m_bResumed);
        // The copy's two items appear only when it is loaded; otherwise the catalogue stays empty.
        EXPECT_EQ(c.loaded ? 2u : 0u, fresh.m_continuationCatalogue.GetSize());
        EXPECT_EQ(c.copyKept, PathExists(copy));
        // Only an automatic start without a copy drops the shortcut.
        EXPECT_EQ(c.automatic && !c.copyPresent, !PathExists(StartupShortcutPath(fresh.m_nOSType)));
    }
    CatalogueEnv() = savedEnvironment;
}

TEST_F(Continuation, QueueNamingAnItemTheCatalogueLacksIsNotTrusted)
{
    CInstallObjectArray catalogue;
    for (int i = 0; i < 3; ++i)
        catalogue.Add(std::make_unique<CInstallObject>());
    // In a three-item catalogue, queue {0, 3} names index 3, so both queue and position are reset.
    // An empty queue names no item and keeps its position of 4.
    struct Case {
        IndexList queue;
        int position;
        IndexList expectedQueue;
        int expectedPosition;
    } cases[] = {
        {{2, 0, 1}, 1, {2, 0, 1}, 1},
        {{0, 3}, 1, {}, 0},
        {{}, 4, {}, 4},
    };
    for (const Case& c : cases) {
        app.m_arrContinue = c.queue;
        app.m_nContinueValue = c.position;
        FitContinuationToCatalogue(app, catalogue);
        EXPECT_EQ(c.expectedQueue, app.m_arrContinue);
        EXPECT_EQ(c.expectedPosition, app.m_nContinueValue);
    }
}

// A copy as the catalogue writer leaves it: item sections named by the item's position.
std::wstring CopyText(const std::vector<std::wstring>& sections)
{
    // Every section gets the same body, so only the headers vary, and the headers are all the
    // damage cases change.
    std::wstring text = L"[System]\r\nModelName=Aero 5\r\nModelID=Aero 5100\r\n";
    for (const std::wstring& section : sections)
        text += section + L"\r\nTitle=Item\r\nLevel=1\r\nFactory=1\r\nMinimum=0\r\nReboot=no\r\n"
                          L"ManualPath=APP\r\nManualCommand=SETUP.EXE\r\nDestination=\r\n";
    return text;
}

TEST_F(Continuation, DamagedCatalogueCopyRefusesTheResume)
{
    const CatalogueEnvironment savedEnvironment = CatalogueEnv();
    CatalogueEnv().tempPath = app.m_strTempPath;
    CatalogueEnv().destinationCode = L"U";
    const std::wstring copy = temp / L"INSTALL.INI";
    // An empty expected queue marks a case where the resume is refused.
    const IndexList refused = {};
    // In the gap case the copy holds [0], [2] and [3], so queue {3, 0, 2} maps to loaded items {2,
    // 0, 1}: writer position 3 is the third item loaded, index 2.
    struct Case {
        const char* name;
        std::vector<std::wstring> sections;
        IndexList queue;  // as written: the writer's positions
        IndexList expected;
    } cases[] = {
        {"intact", {L"[0]", L"[1]", L"[2]"}, {2, 0, 1}, {2, 0, 1}},
        // The writer leaves out unselected items; the positions still name the right ones.
        {"gap left by the writer", {L"[0]", L"[2]", L"[3]"}, {3, 0, 2}, {2, 0, 1}},
        {"section header repeated", {L"[0]", L"[1]", L"[1]", L"[2]"}, {2, 0, 1}, refused},
        {"section header lost", {L"[0]", L"", L"[2]"}, {2, 0, 1}, refused},
        {"section removed", {L"[0]", L"[2]"}, {2, 0, 1}, refused},
        {"sections out of order", {L"[1]", L"[0]", L"[2]"}, {2, 0, 1}, refused},
        {"section not a position", {L"[0]", L"[SOUND]", L"[2]"}, {2, 0}, refused},
        {"position written otherwise", {L"[0]", L"[01]", L"[2]"}, {2, 0}, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstallApp fresh;
        fresh.m_strTitle = app.m_strTitle;
        fresh.m_strTempPath = app.m_strTempPath;
        fresh.m_nOSType = app.m_nOSType;
        fresh.m_bAuto = true;
        fresh.m_arrContinue = c.queue;
        // The position 1 set here is kept when the queue survives and becomes 0 when the resume is
        // refused.
        fresh.m_nContinueValue = 1;
        WriteFileBytes(copy, Utf16Bytes(CopyText(c.sections)));
        ScriptedMessageBox prompts;
        ReadContinuationCatalogueFile(fresh);
        EXPECT_EQ(c.expected, fresh.m_arrContinue);
        EXPECT_EQ(c.expected.empty() ? 0 : 1, fresh.m_nContinueValue);
        if (c.expected.empty()) {
            ASSERT_EQ(1u, prompts.shown().size());
            EXPECT_EQ(Format(ResourceString(IDS_RESUME_REFUSED), copy), prompts.shown()[0].text);
            // The refusal is an OK-only warning that names the copy's path.
            EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), prompts.shown()[0].type);
        } else {
            EXPECT_TRUE(prompts.shown().empty());
        }
    }
    // An item the loader leaves out (its Destination changed) cannot be placed either.
    std::wstring text = CopyText({L"[0]", L"[1]"});
    // 12 is the length of "Destination=", so the last item's empty Destination becomes "XX".
    text.replace(text.rfind(L"Destination="), 12, L"Destination=XX");
    WriteFileBytes(copy, Utf16Bytes(text));
    CInstallApp fresh;
    fresh.m_strTempPath = app.m_strTempPath;
    fresh.m_bAuto = true;
    fresh.m_arrContinue = {1, 0};
    fresh.m_nContinueValue = 1;
    ScriptedMessageBox prompts;
    ReadContinuationCatalogueFile(fresh);
    // With item 1 left out, the queue {1, 0} names an item that is not loaded, so it is cleared
    // and one box reports the refusal.
    EXPECT_TRUE(fresh.m_arrContinue.empty());
    EXPECT_EQ(1u, prompts.shown().size());
    CatalogueEnv() = savedEnvironment;
}

// Both resume files are replaced whole: until the new file is complete and closed, a reader finds
// the old one as it was (a write cut short by power loss leaves the old file, never a mixture).
TEST_F(Continuation, ResumeFilesAreReplacedWhole)
{
    const std::wstring path = temp / L"CONTINUE.ST";
    WriteFileBytes(path, Utf16Bytes(L",5,0,3,1"));
    {
        GeneratedFile file;
        // With ReplaceWhole, the path keeps its old bytes until the new file is finished.
        ASSERT_TRUE(file.Open(path, GeneratedFile::Mode::ReplaceWhole));
        ASSERT_TRUE(file.Write(L",5,0"));
        // Cut here: the old file is whole.
        EXPECT_EQ(Utf16Bytes(L",5,0,3,1"), ReadFileBytes(path));
        // Discard drops the partial write and leaves the original file as it was.
        file.Discard();
    }
    EXPECT_EQ(Utf16Bytes(L",5,0,3,1"), ReadFileBytes(path));
    app.m_arrContinue = {7, 8};
    // WriteContinueFile goes through the same replacement, and afterwards none of the old content
    // remains.
    EXPECT_TRUE(WriteContinueFile(app, 1));
    EXPECT_EQ(Utf16Bytes(L",7,8,1"), ReadFileBytes(path));

    // The catalogue copies of the system install runs, too.
    const std::wstring copy = temp / L"INSTALL.INI";
    WriteFileBytes(copy, "old copy");
    CInstallObjectArray catalogue;
    ASSERT_EQ(&app, &CInstallApp::Get());  // the writer finds the temporary folder here
    EXPECT_EQ(1, WriteSilentCatalogue(catalogue, 0));
    // find returning 0 means the copy now begins with the [System] header, so the old 8-bit bytes
    // were replaced rather than added to.
    EXPECT_EQ(0u, ReadFileBytes(copy).find(Utf16Bytes(L"[System]\r\n")));
    // Nothing is left beside them.
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((temp / L"*.new").c_str(), &entry);
    EXPECT_EQ(INVALID_HANDLE_VALUE, find);
    // FindClose is needed only when the search returned a handle, which is also the case that
    // fails the check.
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

} // namespace
