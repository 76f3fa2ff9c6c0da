// The bare program the start-up benchmark compares with: it shows one dialog and nothing else.
#include <windows.h>

namespace {

INT_PTR CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    // The template in memory: a caption and one OK button, as small as a dialog gets.
    struct {
        DLGTEMPLATE dialog;
        WORD menu, windowClass;
        wchar_t title[12];
        WORD pad;
        DLGITEMTEMPLATE button;
        WORD buttonClass[2];
        wchar_t buttonText[3];
        WORD extra;
    } bare = {};
    bare.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_CENTER | DS_MODALFRAME;
    bare.dialog.cdit = 1;
    bare.dialog.cx = 160;
    bare.dialog.cy = 60;
    lstrcpyW(bare.title, L"Bare dialog");
    bare.button.style = WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON;
    bare.button.x = 55;
    bare.button.y = 35;
    bare.button.cx = 50;
    bare.button.cy = 14;
    bare.button.id = IDOK;
    bare.buttonClass[0] = 0xFFFF;
    bare.buttonClass[1] = 0x0080;  // button
    lstrcpyW(bare.buttonText, L"OK");
    return static_cast<int>(DialogBoxIndirectW(instance, &bare.dialog, nullptr, BareProc));
}
