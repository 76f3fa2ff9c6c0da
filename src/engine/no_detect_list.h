#pragma once
// Items the pre-boot hardware detection found unnecessary: their titles, one a line, in
// "C:\NODETECT.LST". The install runs leave such items out of their queue.
#include <string>

// Replaces the list with the file's lines and deletes the file. Only lines ended by CR LF count:
// a last line without one was cut short while being written. A missing file gives an empty list.
void LoadNoDetectList();
// The same list from another file, which stays: for checking a CD without touching the machine.
void LoadNoDetectListFrom(const std::wstring& path);

// Exact, case-sensitive comparison with each title in the list.
bool IsInNoDetectList(const std::wstring& title);
