/*
 * File helpers for tests running under Wine. Linux build paths become Z: paths, and files are
 * written and read whole as raw bytes or UTF-16. TempFolder makes a fresh folder under a parent
 * and deletes its tree when it goes.
 */
#include "support/test_files.h"

#include "engine/file_tree.h"

#include <windows.h>

std::wstring WinePath(const char* linuxPath)
{
    std::wstring out = L"Z:";
    for (const char* p = linuxPath; *p; ++p)
        out.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return out;
}

std::wstring BuiltProgramPath(const wchar_t* fileName)
{
    return WinePath(CORVANE_BUILD_DIR) + L"\\" + fileName;
}

std::string Utf16Bytes(const std::wstring& text)
{
    // Copies the raw code units, with no byte-order mark and no terminator.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::string ReadFileBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    if (!bytes.empty())
        ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // The string is cut to the bytes actually read, so a failed read yields empty text.
    bytes.resize(read);
    return bytes;
}

std::wstring Utf16FileText(const std::wstring& path)
{
    std::string bytes = ReadFileBytes(path);
    // An odd byte count cannot be whole UTF-16 units, so it yields empty text.
    if (bytes.size() % sizeof(wchar_t) != 0)
        return std::wstring();
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::wstring SystemTempPath()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    return buffer;
}

TempFolder::TempFolder(const std::wstring& prefix, const std::wstring& parent)
{
    static unsigned counter = 0;
    for (;;) {
        // Names are prefix, process id and counter, e.g. "run-1234-1". The counter rises on each
        // try, so a name already taken is skipped, and any failure other than already-exists ends
        // the loop.
        path_ = parent + (parent.back() == L'\\' ? L"" : L"\\") + prefix + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
        if (CreateDirectoryW(path_.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

TempFolder::~TempFolder() { DeleteTree(path_); }
