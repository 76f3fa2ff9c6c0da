#pragma once
#include <string>

// Asks the system to delete `existing` (or move it to `newPath` when that is not empty) at the
// next restart. Returns true only when it had to fall back to "\WinInit.Ini" and wrote it.
bool ScheduleDeleteAtBoot(const std::wstring& existing, const std::wstring& newPath = L"");

// Adds "<newPath or NULL>=<existing>" under the [rename] section of the given WinInit.Ini,
// creating the file or the section when absent. False when the file cannot be opened or mapped.
bool WriteWinInitRename(const std::wstring& winInitPath, const std::wstring& existing, const std::wstring& newPath);
