/*
 * File-system helpers. The existence checks read attributes through Overrides().getFileAttributes,
 * while reading and moving call the system directly. PlainPath strips the long-path and NT
 * prefixes, so paths reach the other calls in one form.
 */
#include "framework/files.h"

#include "framework/overrides.h"

#include <windows.h>

#include <cwchar>
#include <initializer_list>

bool FileExists(const std::wstring& path)
{
    DWORD attributes = Overrides().getFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path)
{
    DWORD attributes = Overrides().getFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::wstring& path)
{
    return Overrides().getFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char chunk[65536];
    DWORD read = 0;
    // The loop ends at end of file, where ReadFile succeeds with zero bytes read.
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    return true;
}

namespace {

bool StartsNoCase(const std::wstring& text, const wchar_t* prefix)
{
    size_t length = wcslen(prefix);
    return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

} // namespace

std::wstring PlainPath(std::wstring path)
{
    // Only one prefix is removed: "\\?\UNC\srv\x" becomes "UNC\srv\x", which the return line then
    // turns into "\\srv\x".
    for (const wchar_t* prefix : {L"\\\\?\\", L"\\??\\"}) {
        if (StartsNoCase(path, prefix)) {
            path.erase(0, wcslen(prefix));
            break;
        }
    }
    return StartsNoCase(path, L"UNC\\") ? L"\\\\" + path.substr(4) : path;
}

bool MoveOver(const std::wstring& from, const std::wstring& to)
{
    // 40 attempts with 50 ms between them: about two seconds of waiting in all.
    const int attempts = 40;
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();
        // Any other error, such as a missing source, fails at once without waiting.
        if (attempt == attempts || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED))
            return false;
        Sleep(50);
    }
}
