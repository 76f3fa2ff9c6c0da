/*
 * Gives tests a network share under Wine. The constructor creates the folder inside the prefix
 * that "\\server\share" resolves to. MapDrive points a remote-type drive letter at it and waits
 * until the drive's root answers, and the destructor removes that letter again. FolderSnapshot and
 * SetTreeReadOnly walk a tree recursively through ForEachEntry.
 */
#include "support/network_share.h"

#include "platform/environment.h"
#include "support/removable_drive.h"
#include "support/test_files.h"
#include "support/window_driver.h"

#include <windows.h>

#include <cstdlib>
#include <functional>

namespace {

// Each entry below `folder`, with its path relative to `base`.
void ForEachEntry(const std::wstring& folder, const std::wstring& relative,
                  const std::function<void(const std::wstring& path, const std::wstring& relative, bool isFolder)>& visit)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // An entry is visited before its contents, and the relative path grows by the folder name
        // and a backslash at each level.
        visit(folder + L"\\" + name, relative + name, isFolder);
        if (isFolder)
            ForEachEntry(folder + L"\\" + name, relative + name + L"\\", visit);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring ShareFolder()
{
    const char* prefix = std::getenv("WINEPREFIX");
    return prefix ? WinePath(prefix) + L"\\dosdevices\\unc\\server\\share" : std::wstring();
}

} // namespace

NetworkShare::NetworkShare() { CreateFolderPath(ShareFolder()); }

NetworkShare::~NetworkShare()
{
    if (mapped_)
        DefineWineDrive(mapped_, DRIVE_REMOTE, L"");
}

std::wstring NetworkShare::UncRoot() { return L"\\\\server\\share"; }

std::wstring NetworkShare::MapDrive(wchar_t letter)
{
    std::wstring root = std::wstring(1, letter) + L":";
    // mapped_ is set only after the root becomes readable, so a failed map leaves nothing for the
    // destructor to remove.
    if (!DefineWineDrive(letter, DRIVE_REMOTE, ShareFolder()) ||
        !WaitUntil([&] { return GetFileAttributesW((root + L"\\").c_str()) != INVALID_FILE_ATTRIBUTES; }))
        return L"";
    mapped_ = letter;
    return root;
}

std::map<std::wstring, std::string> FolderSnapshot(const std::wstring& folder)
{
    std::map<std::wstring, std::string> snapshot;
    ForEachEntry(folder, L"", [&](const std::wstring& path, const std::wstring& relative, bool isFolder) {
        // Folders are keyed with a trailing backslash and map to an empty string, e.g. "sub\" maps
        // to nothing while "sub\a.txt" maps to that file's bytes.
        snapshot[isFolder ? relative + L"\\" : relative] = isFolder ? std::string() : ReadFileBytes(path);
    });
    return snapshot;
}

void SetTreeReadOnly(const std::wstring& folder, bool readOnly)
{
    auto set = [readOnly](const std::wstring& path, bool isFolder) {
        // Folders keep their directory attribute; a file with read-only cleared has no attribute
        // left, so it gets FILE_ATTRIBUTE_NORMAL rather than zero.
        DWORD attributes = (isFolder ? FILE_ATTRIBUTE_DIRECTORY : 0) | (readOnly ? FILE_ATTRIBUTE_READONLY : 0);
        SetFileAttributesW(path.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    };
    // The root folder is changed last, after everything below it.
    ForEachEntry(folder, L"", [&](const std::wstring& path, const std::wstring&, bool isFolder) { set(path, isFolder); });
    set(folder, true);
}
