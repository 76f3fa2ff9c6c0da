// The application base: the framework state it derives from the running module, the edge that
// stops exceptions, and the title every message box carries.
#include "framework/files.h"
#include "framework/prompt.h"
#include "framework/win_app.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A minimal application for driving Run: InitInstance calls the test's startUp hook and returns
// false, and the tests expect Run to return right after that. The constructor writes m_strTitle
// directly, so the default empty title exercises the case where Run names the program itself.
class TestApp : public CWinApp {
public:
    explicit TestApp(const std::wstring& title = L"") { m_strTitle = title; }

    std::function<void()> startUp = [] {};

    bool InitInstance() override
    {
        startUp();
        return false;
    }
};

// The full path of the running executable. The buffer starts zeroed, so a failed
// GetModuleFileNameW call yields an empty string rather than garbage.
std::wstring ModulePath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

TEST(WinApp, RunTakesItsStateFromTheRunningModule)
{
    TestApp app;
    EXPECT_EQ(0, app.Run(GetModuleHandleW(nullptr), L"AUTO /nb"));
    std::wstring module = ModulePath();
    EXPECT_EQ(L"AUTO /nb", app.m_strCmdLine);
    EXPECT_EQ(L"framework_tests", app.m_strExeName);
    // The help path is the module path with everything from its last dot replaced by ".HLP". For
    // example, "...\framework_tests.exe" gives "...\framework_tests.HLP".
    EXPECT_EQ(module.substr(0, module.rfind(L'.')) + L".HLP", app.m_strHelpPath);
    // Without a title of its own the program is called by its name.
    EXPECT_EQ(L"framework_tests", app.m_strTitle);
}

// A std::exception and any other thrown value both stop at the same edge. Run returns 1 and
// exactly one stop-icon box appears, captioned with the application's title. Only a standard
// exception contributes its own text.
TEST(WinApp, AnExceptionFromStartUpIsReportedAndEndsTheRun)
{
    struct Case {
        const char* name;
        std::function<void()> startUp;
        std::wstring text;
    } cases[] = {
        {"standard exception", [] { throw std::out_of_range("bad index"); }, L"Unexpected error: bad index"},
        {"anything else", [] { throw 42; }, L"Unexpected error: unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageBox boxes;
        TestApp app(L"Corvane Test");
        app.startUp = c.startUp;
        EXPECT_EQ(1, app.Run(GetModuleHandleW(nullptr), L""));
        ASSERT_EQ(1u, boxes.shown().size());
        EXPECT_EQ(c.text, boxes.shown()[0].text);
        EXPECT_EQ(L"Corvane Test", boxes.shown()[0].caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), boxes.shown()[0].icon());
    }
}

// Applications stack up. The newest live one captions every box, destroying it brings back the one
// before, and with none left the caption is empty and Current returns null.
TEST(WinApp, MessageBoxesCarryTheTitleOfTheCurrentApplication)
{
    ScriptedMessageBox boxes;
    {
        TestApp outer(L"Outer");
        {
            TestApp inner(L"Inner");
            Prompt(L"while both live", MB_OK);
        }
        Prompt(L"after the inner one", MB_OK);
    }
    Prompt(L"without an application", MB_OK);
    ASSERT_EQ(3u, boxes.shown().size());
    EXPECT_EQ(L"Inner", boxes.shown()[0].caption);
    EXPECT_EQ(L"Outer", boxes.shown()[1].caption);
    EXPECT_EQ(L"", boxes.shown()[2].caption);
    EXPECT_EQ(nullptr, CWinApp::Current());
}

// Scripts nest the same way: only the innermost live script answers and records a box, so the
// outer one sees only the prompt shown after the inner one is gone.
TEST(ScriptedMessageBox, NestedScriptsAnswerInTurn)
{
    ScriptedMessageBox outer({IDNO});
    {
        ScriptedMessageBox inner({IDRETRY});
        EXPECT_EQ(IDRETRY, Prompt(L"inner", MB_RETRYCANCEL));
        ASSERT_EQ(1u, inner.shown().size());
    }
    EXPECT_EQ(IDNO, Prompt(L"outer", MB_YESNO));
    ASSERT_EQ(1u, outer.shown().size());
    EXPECT_EQ(L"outer", outer.shown()[0].text);
}

} // namespace

// The program's own path as a share or a long-path prefix may spell it, in the form every other
// call takes.
TEST(PlainPath, SharesAndLongPathPrefixes)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* plain;
    } cases[] = {
        {L"\\\\?\\UNC\\server\\share\\cd\\INSTALL.EXE", L"\\\\server\\share\\cd\\INSTALL.EXE"},
        {L"\\??\\unc\\server\\share\\INSTALL.EXE", L"\\\\server\\share\\INSTALL.EXE"},
        {L"UNC\\server\\share\\INSTALL.EXE", L"\\\\server\\share\\INSTALL.EXE"},
        {L"\\\\?\\C:\\CD\\INSTALL.EXE", L"C:\\CD\\INSTALL.EXE"},
        {L"\\\\server\\share\\INSTALL.EXE", L"\\\\server\\share\\INSTALL.EXE"},
        {L"D:\\UNCLE\\INSTALL.EXE", L"D:\\UNCLE\\INSTALL.EXE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.plain, PlainPath(c.path)) << c.path;
}
