#pragma once
// String values under the program's own key, HKEY_LOCAL_MACHINE "Software\VazizoVodiduv".
// Failures are silent by design: a missing key makes reads fail and writes return false.
#include <string>

bool WriteConfigValue(const std::wstring& name, const std::wstring& text);
bool ReadConfigValue(const std::wstring& name, std::wstring& text);
bool DeleteConfigValue(const std::wstring& name);

// Has Windows run the clean-up batch file once at the next log-on: the value "CBCDDel" under
// HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Windows\CurrentVersion\RunOnce".
bool WriteRunOnceCleanup(const std::wstring& batchFile);
