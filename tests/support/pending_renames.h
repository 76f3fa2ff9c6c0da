#pragma once
// The system's list of files to move or delete at the next restart, which grows with every run
// of the tests: tests compare the number of entries for a path before and after.
#include "framework/text.h"

#include <windows.h>

#include <string>
#include <vector>

inline std::wstring PendingRenames()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return std::wstring();
    DWORD bytes = 0;
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &bytes);
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1);
    LONG result = RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(data.data()), &bytes);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::wstring(data.data(), bytes / sizeof(wchar_t)) : std::wstring();
}

// Entries of the list (NUL-separated paths) that name `path`, compared without regard to case.
inline size_t CountOccurrences(const std::wstring& renames, const std::wstring& path)
{
    const std::wstring wanted = ToUpperCase(path);
    size_t count = 0;
    for (size_t begin = 0; begin < renames.size();) {
        size_t end = renames.find(L'\0', begin);
        if (end == std::wstring::npos)
            end = renames.size();
        std::wstring entry = ToUpperCase(renames.substr(begin, end - begin));
        // The system stores paths in its own form (\??\C:\...).
        if (entry.size() >= wanted.size() && entry.compare(entry.size() - wanted.size(), wanted.size(), wanted) == 0)
            ++count;
        begin = end + 1;
    }
    return count;
}
