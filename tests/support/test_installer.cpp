/*
 * Reads back the marker that TESTINST.EXE writes, waits for files that started programs produce,
 * copies the built TESTINST.EXE into place and passes it options through this process's
 * environment.
 */
#include "support/test_installer.h"

#include "support/test_files.h"

#include <cstring>
#include <map>

InstallerMarker ReadInstallerMarker(const std::wstring& path)
{
    InstallerMarker marker;
    std::string bytes = ReadFileBytes(path);
    if (bytes.empty())
        return marker;
    // The bytes are taken two at a time as UTF-16 units, so an odd trailing byte is dropped.
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    memcpy(&text[0], bytes.data(), text.size() * sizeof(wchar_t));
    std::map<std::wstring, std::wstring> values;
    // Only lines ended by CRLF are read, so a last line without one is skipped; a line without '='
    // is ignored, and a repeated key keeps its last value.
    for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        std::wstring line = text.substr(start, end - start);
        size_t equals = line.find(L'=');
        if (equals != std::wstring::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // Set for any non-empty file, even one with no known key; a missing CommandLine or Folder
    // reads as empty.
    marker.written = true;
    marker.commandLine = values[L"CommandLine"];
    marker.folder = values[L"Folder"];
    marker.show = values.count(L"Show") ? _wtoi(values[L"Show"].c_str()) : -1;
    return marker;
}

bool WaitForFile(const std::wstring& path, DWORD milliseconds)
{
    // Checks every 50 ms; the unsigned subtraction keeps the elapsed time right across a
    // tick-count wrap, and the last check catches a file that appeared during the final sleep.
    for (DWORD start = GetTickCount(); GetTickCount() - start < milliseconds; Sleep(50))
        if (PathExists(path))
            return true;
    return PathExists(path);
}

bool CopyTestInstaller(const std::wstring& path)
{
    // FALSE lets the copy replace a file already at `path`.
    return CopyFileW(BuiltProgramPath(L"TESTINST.EXE").c_str(), path.c_str(), FALSE) != FALSE;
}

TestInstallerOptions::TestInstallerOptions(const std::wstring& options)
{
    // A process started without an environment block of its own inherits this one, so it sees the
    // options.
    SetEnvironmentVariableW(L"TESTINST_OPTIONS", options.c_str());
}

TestInstallerOptions::~TestInstallerOptions()
{
    // A null value deletes the variable.
    SetEnvironmentVariableW(L"TESTINST_OPTIONS", nullptr);
}
