#include "engine/continuation.h"

#include "platform/config_registry.h"
#include "support/test_program.h"
#include "records/resume_check.h"
#include "engine/startup_shortcut.h"
#include "catalogue/catalogue_environment.h"
#include "catalogue/mode_flags.h"
#include "engine/file_tree.h"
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

#include <functional>
#include <memory>
#include <vector>

namespace {

class Continuation : public ::testing::Test {
protected:
    Continuation()
    {
        app.m_strTitle = ResourceString(IDS_APP_TITLE);
        app.m_strTempPath = temp.path() + L"\\";
        app.m_nOSType = OSWin7_32;
        app.m_strCDExePath = temp / L"INSTALL.EXE";
        savedEnvironment = CatalogueEnv();
        CatalogueEnv().tempPath = app.m_strTempPath;
        CatalogueEnv().destinationCode = L"U";
        for (int i = 0; i < 6; ++i)
            app.m_catalogue.Add(std::make_unique<CInstallObject>());
    }
    ~Continuation() override
    {
        DeleteStartupShortcut(app);
        ForgetRunUnderWay();
        CatalogueEnv() = savedEnvironment;
        Modes() = ModeFlags();
    }

    std::wstring ContinueFile() const { return temp / L"CONTINUE.ST"; }
    std::wstring CopyFile() const { return temp / L"INSTALL.INI"; }

    // A fresh start of the program in automatic mode, on what the files hold now.
    void ReadAsAutomaticStart(TestProgram& fresh) const
    {
        fresh.m_strTempPath = app.m_strTempPath;
        fresh.m_nOSType = app.m_nOSType;
        fresh.m_strCDExePath = app.m_strCDExePath;
        fresh.m_bAuto = true;
        for (int i = 0; i < 6; ++i)
            fresh.m_catalogue.Add(std::make_unique<CInstallObject>());
        ReadResumeState(fresh, fresh, fresh, fresh.m_catalogue);
    }

    TestProgram app;
    TempFolder temp;
    CatalogueEnvironment savedEnvironment;
};

ResumeState State(HistoryRun run, IndexList queue, int position, int inFlight = -1, IndexList interrupted = {})
{
    ResumeState state;
    state.run = run;
    state.queue = std::move(queue);
    state.position = position;
    state.inFlight = inFlight;
    state.interrupted = std::move(interrupted);
    return state;
}

// Older readers read the text up to the NUL, as before: the queue and the position.
TEST_F(Continuation, FileKeepsTheQueueTextForOlderReadersAndItsOwnStateAfterIt)
{
    ResumeState state = State(HistoryRun::Custom, {4, 9, 2}, 1, 1, {0});
    state.copyCheck = 0x1234ABCD;
    ASSERT_TRUE(WriteContinueFile(app, state));
    std::wstring oldReader;
    ASSERT_TRUE(ReadUtf16File(ContinueFile(), oldReader));
    EXPECT_EQ(L",4,9,2,1", oldReader);
    std::wstring contents = ContinueFileContents(state);
    EXPECT_EQ(Utf16Bytes(contents), ReadFileBytes(ContinueFile()));
    std::wstring trailer = L"run=custom inflight=1 interrupted=0 copy=1234ABCD check=";
    EXPECT_EQ(0u, contents.find(std::wstring(L",4,9,2,1") + L'\0' + trailer));
    EXPECT_EQ(contents.size(), 9 + trailer.size() + 8);
    EXPECT_EQ(L",12,0", ContinueFileText({12}, 0));
}

TEST_F(Continuation, FileThatCannotBeCreatedIsAskedForAgain)
{
    const std::wstring expectedText = L"ERROR: The file \"" + ContinueFile() +
                                      L"\" could not be created.\n\nPlease make sure the diskette is in drive A:\n"
                                      L"and the diskette is not write protected.";
    const ResumeState state = State(HistoryRun::Applications, {3}, 1);
    for (int answer : {IDRETRY, IDCANCEL}) {
        SCOPED_TRACE(answer);
        WriteFileBytes(ContinueFile(), "old");
        HANDLE held = CreateFileW(ContinueFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        ScriptedMessageBox prompts({answer});
        // The user closes whatever held the file before answering.
        prompts.BeforeAnswer([&](size_t) { CloseHandle(held); });
        EXPECT_EQ(answer == IDRETRY, WriteContinueFile(app, state));
        ASSERT_EQ(1u, prompts.shown().size());
        EXPECT_EQ(expectedText, prompts.shown()[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL | MB_ICONWARNING), prompts.shown()[0].type);
        // After Cancel the earlier file is gone too: it would resume at a stale position.
        EXPECT_EQ(answer == IDRETRY ? Utf16Bytes(ContinueFileContents(state)) : "", ReadFileBytes(ContinueFile()));
    }
}

// The files stay until the resumed run replaces them: a cut before it has finds them again.
TEST_F(Continuation, AutomaticStartResumesTheRunThatWroteTheFileAndLeavesItInPlace)
{
    const ResumeState state = State(HistoryRun::Applications, {4, 0, 2}, 1, 0, {2});
    ASSERT_TRUE(WriteContinueFile(app, state));
    for (int start = 0; start < 2; ++start) {
        TestProgram resumed;
        ReadAsAutomaticStart(resumed);
        EXPECT_TRUE(resumed.m_bResumed);
        EXPECT_EQ(ResumeRun::Applications, resumed.m_resumeRun);
        EXPECT_EQ(IndexList({4, 0, 2}), resumed.m_arrContinue);
        EXPECT_EQ(1, resumed.m_nContinueValue);
        // The item in flight when the cut came joins the ones named at the end.
        EXPECT_EQ(0, resumed.m_nCutDuring);
        EXPECT_EQ(IndexList({2, 0}), resumed.m_arrInterrupted);
        EXPECT_TRUE(PathExists(ContinueFile()));
    }
}

TEST_F(Continuation, StartWithoutAutoDeletesBothFilesUnread)
{
    Modes().CBCDMode = true;
    ASSERT_TRUE(WriteContinueFile(app, State(HistoryRun::Custom, {4}, 1)));
    WriteFileBytes(CopyFile(), "copy");
    app.m_arrContinue = {7};
    app.m_nContinueValue = 3;
    app.m_bResumed = true;
    ReadResumeState(app, app, app, app.m_catalogue);
    EXPECT_FALSE(app.m_bResumed);
    EXPECT_EQ(ResumeRun::None, app.m_resumeRun);
    EXPECT_TRUE(app.m_arrContinue.empty());
    EXPECT_EQ(0, app.m_nContinueValue);
    EXPECT_FALSE(PathExists(ContinueFile()));
    EXPECT_FALSE(PathExists(CopyFile()));
}

// Without any state an automatic start is a fresh run (one cut before its first save starts
// again), unless the note of a run under way says the state was lost.
TEST_F(Continuation, AutomaticStartWithoutStateIsFreshUnlessARunWasUnderWay)
{
    struct Case {
        const char* name;
        bool shortcut, noted;
        ResumeRun run;
    } cases[] = {
        {"nothing", false, false, ResumeRun::None},
        {"cut before the first save", true, false, ResumeRun::None},
        {"a note left by a run that ended", false, true, ResumeRun::None},
        {"the state lost", true, true, ResumeRun::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shortcut) {
            ASSERT_TRUE(CreateStartupShortcut(app, app));
        }
        if (c.noted)
            NoteRunUnderWay(HistoryRun::Applications);
        TestProgram started;
        ReadAsAutomaticStart(started);
        EXPECT_EQ(c.run, started.m_resumeRun);
        EXPECT_EQ(c.run == ResumeRun::Refused ? Format(ResourceString(IDS_RESUME_FILE_MISSING), ContinueFile()) : L"",
                  started.m_strResumeDamage);
        if (c.run == ResumeRun::None) {
            // The note is stale, and the shortcut is made again by the fresh run.
            std::wstring note;
            EXPECT_FALSE(ReadConfigValue(L"RunUnderWay", note));
            EXPECT_FALSE(PathExists(StartupShortcutPath(app.m_nOSType)));
        }
        DeleteStartupShortcut(app);
        ForgetRunUnderWay();
    }
}

// The shortcut is saved aside and moved over: the one in the Startup folder is always whole.
TEST_F(Continuation, StartupShortcutIsReplacedWholeAndLeavesNothingAside)
{
    const std::wstring shortcut = StartupShortcutPath(app.m_nOSType);
    ASSERT_TRUE(CreateStartupShortcut(app, app));
    const std::string first = ReadFileBytes(shortcut);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(CreateStartupShortcut(app, app));
    EXPECT_EQ(first, ReadFileBytes(shortcut));
    app.m_strCDExePath = temp / L"OTHER.EXE";
    ASSERT_TRUE(CreateStartupShortcut(app, app));
    EXPECT_NE(first, ReadFileBytes(shortcut));
    EXPECT_FALSE(PathExists(SystemTempPath() + L"RODEVaro.lnk"));
}

// A copy as the catalogue writer leaves it: item sections named by the item's position, and the
// check line at the end.
std::wstring CopyText(const std::vector<std::wstring>& sections)
{
    std::wstring text = L"[System]\r\nModelName=Aero 5\r\nModelID=Aero 5100\r\n";
    for (size_t i = 0; i < sections.size(); ++i)
        text += sections[i] + L"\r\nTitle=Item " + std::to_wstring(i) +
                L"\r\nLevel=1\r\nFactory=1\r\nMinimum=0\r\nReboot=no\r\nManualPath=APP\r\nManualCommand=SETUP.EXE\r\n"
                L"Destination=\r\n";
    return text;
}

std::wstring CheckedCopy(const std::wstring& text) { return text + CopyCheckLine(Crc32(text)); }

// The custom run's queue names the writer's positions; the copy's sections place them.
TEST_F(Continuation, CustomRunPlacesItsQueueInTheCopyItsFileNames)
{
    Modes().CBCDMode = true;
    struct Case {
        const char* name;
        std::vector<std::wstring> sections;
        IndexList queue;  // as written: the writer's positions
        IndexList expected;  // empty: refused
    } cases[] = {
        {"intact", {L"[0]", L"[1]", L"[2]"}, {2, 0, 1}, {2, 0, 1}},
        // The writer leaves out unselected items; the positions still name the right ones.
        {"gap left by the writer", {L"[0]", L"[2]", L"[3]"}, {3, 0, 2}, {2, 0, 1}},
        {"section header repeated", {L"[0]", L"[1]", L"[1]", L"[2]"}, {2, 0, 1}, {}},
        {"section removed", {L"[0]", L"[2]"}, {2, 0, 1}, {}},
        {"sections out of order", {L"[1]", L"[0]", L"[2]"}, {2, 0, 1}, {}},
        {"section not a position", {L"[0]", L"[SOUND]", L"[2]"}, {2, 0}, {}},
        {"position written otherwise", {L"[0]", L"[01]", L"[2]"}, {2, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring copy = CheckedCopy(CopyText(c.sections));
        WriteFileBytes(CopyFile(), Utf16Bytes(copy));
        ResumeState state = State(HistoryRun::Custom, c.queue, 1);
        ASSERT_TRUE(ReadCheckedCopy(CopyFile(), state.copyCheck));
        ASSERT_TRUE(WriteContinueFile(app, state));
        TestProgram resumed;
        ReadAsAutomaticStart(resumed);
        EXPECT_EQ(c.expected.empty() ? ResumeRun::Refused : ResumeRun::Custom, resumed.m_resumeRun);
        EXPECT_EQ(c.expected, resumed.m_arrContinue);
        EXPECT_EQ(c.expected.empty() ? 0 : 1, resumed.m_nContinueValue);
        if (c.expected.empty()) {
            EXPECT_EQ(Format(ResourceString(IDS_RESUME_FILE_DAMAGED), CopyFile()), resumed.m_strResumeDamage);
        }
    }
}

// What a resume reads back after the damage disks and cuts do: the state as written, or a
// refusal naming the damaged file. Never another queue or position.
struct Damage {
    std::string description;
    std::wstring path;
    std::string bytes;  // what the damaged file holds; `missing` for no file
    bool missing = false;
};

std::vector<Damage> DamagedVersions(const std::wstring& path, const std::string& bytes)
{
    std::vector<Damage> damaged;
    for (size_t size = 0; size < bytes.size(); ++size)
        damaged.push_back({"truncated to " + std::to_string(size) + " bytes", path, bytes.substr(0, size)});
    // Every bit of a short file; one bit of each byte, each in turn, of a long one.
    const size_t step = bytes.size() > 256 ? 9 : 1;
    for (size_t bit = 0; bit < bytes.size() * 8; bit += step) {
        std::string flipped = bytes;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        damaged.push_back({"bit " + std::to_string(bit) + " flipped", path, flipped});
    }
    for (size_t at = 0; at < bytes.size(); at += 2)
        if (bytes[at] >= '0' && bytes[at] <= '9' && bytes[at + 1] == 0)
            for (char digit = '0'; digit <= '9'; ++digit)
                if (digit != bytes[at]) {
                    std::string changed = bytes;
                    changed[at] = digit;
                    damaged.push_back({"digit at " + std::to_string(at) + " made " + digit, path, changed});
                }
    damaged.push_back({"missing", path, "", true});
    return damaged;
}

// `swap` exchanges two pieces of UTF-16 text in the file: sections, or bodies under headers.
Damage Swapped(const std::string& description, const std::wstring& path, std::wstring text, const std::wstring& one,
               const std::wstring& other)
{
    size_t first = text.find(one), second = text.find(other);
    EXPECT_NE(std::wstring::npos, first);
    EXPECT_NE(std::wstring::npos, second);
    EXPECT_LE(first + one.size(), second);
    text.replace(second, other.size(), one);
    text.replace(first, one.size(), other);
    return {description, path, Utf16Bytes(text)};
}

void ExpectResumedAsWrittenOrRefused(const TestProgram& resumed, const Damage& damage, ResumeRun run,
                                     const IndexList& queue, int position, size_t& refusals)
{
    if (resumed.m_resumeRun == ResumeRun::Refused) {
        ++refusals;
        EXPECT_NE(std::wstring::npos, resumed.m_strResumeDamage.find(damage.path)) << "names the damaged file";
        EXPECT_TRUE(resumed.m_arrContinue.empty());
        return;
    }
    EXPECT_EQ(run, resumed.m_resumeRun);
    EXPECT_EQ(queue, resumed.m_arrContinue);
    EXPECT_EQ(position, resumed.m_nContinueValue);
}

TEST_F(Continuation, DamagedResumeFilesResumeAsWrittenOrAreRefused)
{
    struct Run {
        const char* name;
        bool systemInstallMode;
        HistoryRun run;
        ResumeRun resumes;
    } runs[] = {
        {"applications run", false, HistoryRun::Applications, ResumeRun::Applications},
        {"applications run on a CBCD CD", true, HistoryRun::Applications, ResumeRun::Applications},
        {"custom run", true, HistoryRun::Custom, ResumeRun::Custom},
    };
    const std::wstring copyText = CheckedCopy(CopyText({L"[0]", L"[1]", L"[2]", L"[3]", L"[4]", L"[5]"}));
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        Modes().CBCDMode = r.systemInstallMode;
        bool withCopy = r.run == HistoryRun::Custom;
        ResumeState state = State(r.run, {5, 1, 3, 0, 4, 2}, 3, -1, {1});
        DeleteFileW(CopyFile().c_str());
        if (withCopy) {
            WriteFileBytes(CopyFile(), Utf16Bytes(copyText));
            ASSERT_TRUE(ReadCheckedCopy(CopyFile(), state.copyCheck));
        }
        ASSERT_TRUE(WriteContinueFile(app, state));
        const std::string continueBytes = ReadFileBytes(ContinueFile());
        // The log-on that reads them was started by the shortcut of a run under way.
        ASSERT_TRUE(CreateStartupShortcut(app, app));
        NoteRunUnderWay(r.run);
        // The custom run's queue names the copy's sections, which lie in catalogue order here.
        const IndexList queue = state.queue;

        std::vector<Damage> damage = DamagedVersions(ContinueFile(), continueBytes);
        if (withCopy) {
            for (Damage& d : DamagedVersions(CopyFile(), Utf16Bytes(copyText)))
                damage.push_back(std::move(d));
            std::wstring title1 = L"Title=Item 1\r\n", title4 = L"Title=Item 4\r\n";
            damage.push_back(Swapped("bodies moved under their headers", CopyFile(), copyText, title1, title4));
            size_t second = copyText.find(L"[1]"), third = copyText.find(L"[2]"), fourth = copyText.find(L"[3]");
            damage.push_back(Swapped("sections moved", CopyFile(), copyText, copyText.substr(second, third - second),
                                     copyText.substr(third, fourth - third)));
            // An old copy beside a newer state: whole, but not the one the state was saved with.
            damage.push_back({"another run's copy", CopyFile(),
                              Utf16Bytes(CheckedCopy(CopyText({L"[0]", L"[1]", L"[2]", L"[3]", L"[5]", L"[6]"})))});
        }
        size_t refusals = 0;
        for (const Damage& d : damage) {
            SCOPED_TRACE(d.description);
            WriteFileBytes(ContinueFile(), continueBytes);
            if (withCopy)
                WriteFileBytes(CopyFile(), Utf16Bytes(copyText));
            if (d.missing)
                DeleteFileW(d.path.c_str());
            else
                WriteFileBytes(d.path, d.bytes);
            TestProgram resumed;
            ReadAsAutomaticStart(resumed);
            ExpectResumedAsWrittenOrRefused(resumed, d, r.resumes, queue, 3, refusals);
            if (HasFailure())
                return;
        }
        // Every damage but none is caught here: with no check they would have resumed.
        EXPECT_EQ(damage.size(), refusals);
    }
}

// Both resume files are replaced whole: until the new file is complete and closed, a reader finds
// the old one as it was (a write cut short by power loss leaves the old file, never a mixture).
TEST_F(Continuation, ResumeFilesAreReplacedWhole)
{
    const std::wstring path = ContinueFile();
    WriteFileBytes(path, Utf16Bytes(L",5,0,3,1"));
    {
        GeneratedFile file;
        ASSERT_TRUE(file.Open(path, GeneratedFile::Mode::ReplaceWhole));
        ASSERT_TRUE(file.Write(L",5,0"));
        // Cut here: the old file is whole.
        EXPECT_EQ(Utf16Bytes(L",5,0,3,1"), ReadFileBytes(path));
        file.Discard();
    }
    EXPECT_EQ(Utf16Bytes(L",5,0,3,1"), ReadFileBytes(path));
    const ResumeState state = State(HistoryRun::Applications, {7, 8}, 1);
    EXPECT_TRUE(WriteContinueFile(app, state));
    EXPECT_EQ(Utf16Bytes(ContinueFileContents(state)), ReadFileBytes(path));

    // The catalogue copies of the system install runs, too, each ending in its check line.
    WriteFileBytes(CopyFile(), "old copy");
    CInstallObjectArray catalogue;
    EXPECT_EQ(1, WriteSilentCatalogue(app, catalogue, 0));
    EXPECT_EQ(0u, ReadFileBytes(CopyFile()).find(Utf16Bytes(L"[System]\r\n")));
    uint32_t check = 0;
    EXPECT_TRUE(ReadCheckedCopy(CopyFile(), check));
    // Nothing is left beside them.
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((temp / L"*.new").c_str(), &entry);
    EXPECT_EQ(INVALID_HANDLE_VALUE, find);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

} // namespace
