#pragma once
#include <windows.h>
#include <string>

// Saves what the screen shows of `window` as <build>/screenshots/<name>.bmp, to be looked at.
// Returns false when the picture could not be taken or written.
bool SaveScreenshot(HWND window, const std::wstring& name);

// Lets the window paint: pumps this thread's pending messages for about `milliseconds`.
void PumpMessagesFor(DWORD milliseconds);
