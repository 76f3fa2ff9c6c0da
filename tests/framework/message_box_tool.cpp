// A second process for the window driver's tests: shows its command line in a message box with
// Yes and No and the warning icon, and exits with the button pressed.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    return MessageBoxW(nullptr, commandLine, L"Message Box Tool", MB_YESNO | MB_ICONWARNING);
}
