/*
 * Checks the hidden guard window: its title and class, that it stays invisible, and that it
 * answers 0 to WM_QUERYENDSESSION while leaving other messages their defaults. Calling Create
 * again keeps the same window, and Destroy both removes the window and clears the stored handle.
 */
#include "ui/install_guard.h"

#include <gtest/gtest.h>

TEST(InstallGuardWindow, HiddenWindowRefusesEndSession)
{
    InstallGuardWindow guard;
    guard.Create();
    HWND window = guard.handle();
    ASSERT_TRUE(IsWindow(window));
    wchar_t text[64] = {}, className[64] = {};
    GetWindowTextW(window, text, 64);
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(L"DoInstallAppsWnd", text);
    EXPECT_STREQ(L"DoInstallAppsWndClass", className);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(0, SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    // Other messages keep their default answers.
    EXPECT_NE(0, SendMessageW(window, WM_QUERYOPEN, 0, 0));

    guard.Create();
    EXPECT_EQ(window, guard.handle()) << "creating it again keeps the one window";
    guard.Destroy();
    EXPECT_EQ(nullptr, guard.handle());
    EXPECT_FALSE(IsWindow(window));
}
