#pragma once
// The stand-ins for the CD's machine-specific tools do nothing to the machine; instead each
// appends one line to "CDTOOLS.LOG" in the temporary folder, saying what it was asked and what
// the real tool would have done. UTF-8 text, one line per run, so that both a test and a user
// can read it.
#include <windows.h>

#include <string>

inline std::string CdToolUtf8(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

inline std::wstring CdToolLogPath()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    return std::wstring(temp) + L"CDTOOLS.LOG";
}

// "<command line as received> [in <current folder>] => <what was done>"
inline void AppendCdToolLog(const std::wstring& outcome)
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    std::string line =
        CdToolUtf8(std::wstring(GetCommandLineW()) + L" [in " + folder + L"] => " + outcome) + "\r\n";
    HANDLE log = CreateFileW(CdToolLogPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(log);
}

// The folder this program lies in, with a trailing backslash: its settings file lies beside it.
inline std::wstring CdToolFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The program's own file name, upper-cased as the CD spells it ("PRIOA.EXE").
inline std::wstring CdToolFileName()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    name = name.substr(name.find_last_of(L'\\') + 1);
    CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
    return name;
}
