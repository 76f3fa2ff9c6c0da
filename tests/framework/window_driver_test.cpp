// The window driver on the system's message boxes, in this process and in another one.
#include "framework/format.h"
#include "support/test_files.h"
#include "support/window_driver.h"

#include <gtest/gtest.h>

namespace {

// For each case, a UserSession reads the box by its text and presses the given button while this
// thread is blocked in MessageBoxW. MessageBoxW must then return that button. The last case sets
// no icon flag, so the reported icon is 0.
TEST(WindowDriver, ReadsAMessageBoxAndPressesItsButton)
{
    struct Case {
        UINT type;
        UINT icon;
        int button;
    } cases[] = {
        {MB_OK | MB_ICONHAND, MB_ICONHAND, IDOK},
        {MB_YESNO | MB_ICONQUESTION, MB_ICONQUESTION, IDNO},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, MB_ICONEXCLAMATION, IDRETRY},
        {MB_OKCANCEL | MB_ICONASTERISK, MB_ICONASTERISK, IDCANCEL},
        {MB_YESNOCANCEL, 0, IDYES},
    };
    for (const Case& c : cases) {
        std::wstring text = Format(L"Message of type %x.\n\nSecond paragraph.", c.type);
        SCOPED_TRACE(text);
        MessageBoxView seen;
        int answer = 0;
        {
            UserSession user([&] { seen = AnswerMessageBox(text, c.button); });
            answer = MessageBoxW(nullptr, text.c_str(), L"Driver Test", c.type);
        }
        EXPECT_TRUE(seen.window);
        EXPECT_EQ(text, seen.text);
        EXPECT_EQ(L"Driver Test", seen.caption);
        EXPECT_EQ(c.icon, seen.icon);
        EXPECT_EQ(c.button, answer);
    }
}

TEST(WindowDriver, DrivesAnotherProcess)
{
    // The path is quoted because it may contain blanks. The tool shows the text after it as the
    // message, and its exit code is the button pressed.
    StartedProgram tool(L"\"" + BuiltProgramPath(L"message_box_tool.exe") + L"\" Insert the diskette into drive A:");
    ASSERT_TRUE(tool.started());
    MessageBoxView seen = WaitForMessageBox(L"Insert the diskette");
    ASSERT_TRUE(seen.window);
    EXPECT_EQ(L"Insert the diskette into drive A:", seen.text);
    EXPECT_EQ(L"Message Box Tool", seen.caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), seen.icon);
    EXPECT_TRUE(SaveScreenshotWhenPainted(seen.window, L"driver_message_box_of_another_process"));
    EXPECT_TRUE(AnswerMessageBox(L"Insert the diskette", IDNO).window);
    EXPECT_EQ(std::optional<DWORD>(IDNO), tool.WaitForExit());
}

TEST(WindowDriver, AProgramThatCannotStartIsReported)
{
    // A program that does not exist is reported by started() returning false, and WaitForExit with
    // a timeout of 0 then gives no value instead of waiting.
    StartedProgram missing(L"\"C:\\no such folder\\missing.exe\"");
    EXPECT_FALSE(missing.started());
    EXPECT_FALSE(missing.WaitForExit(0).has_value());
}

} // namespace
