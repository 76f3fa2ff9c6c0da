#pragma once
// Context help: the help file "install.chm" opened at its table of contents.
#include <windows.h>

void OpenHelpContents(HWND owner);
