/*
 * Registers a window class whose procedure refuses every WM_QUERYENDSESSION, then creates one
 * window of that class. It has no WS_VISIBLE and is never shown. The class is registered on the
 * first Create, and registration is retried only if it failed.
 */
#include "ui/install_guard.h"

namespace {

const wchar_t kClassName[] = L"DoInstallAppsWndClass";

LRESULT CALLBACK GuardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Answering zero refuses the end of the session; all other messages get default handling.
    if (message == WM_QUERYENDSESSION)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterGuardClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = GuardProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    // After a failure, the next Create tries again; meanwhile CreateWindowW fails and window_
    // stays null.
    registered = RegisterClassW(&wc) != 0;
}

} // namespace

void InstallGuardWindow::Create()
{
    if (window_)
        return;
    RegisterGuardClass();
    window_ = CreateWindowW(kClassName, L"DoInstallAppsWnd", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
}

void InstallGuardWindow::Destroy()
{
    if (!window_)
        return;
    DestroyWindow(window_);
    window_ = nullptr;
}
