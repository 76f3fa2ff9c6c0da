#pragma once
// The About item of the chooser's system menu.
#include <windows.h>

// Shows the About box, modal over `owner`.
void ShowAboutBox(HWND owner);
