/*
 * Works on folder trees and whole files with the Win32 find, copy and delete calls. CopyTree and
 * DeleteTree recurse through their helpers, DeleteContents and CreateMissingFolders, and clear the
 * read-only attribute before they replace or remove anything. CopyTree and DeleteTopFolder first
 * pass the relative path to StaysInsideRoot, and refuse paths it rejects before they touch the
 * disk. ReadUtf16File reinterprets the raw bytes from ReadWholeFile as UTF-16 characters.
 */
#include "engine/file_tree.h"

#include "catalogue/value_readers.h"
#include "framework/files.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>

namespace {

const wchar_t kSeparators[] = L"\\/";

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    return name.empty() ? folder : folder + L"\\" + name;
}

bool IsFolder(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Files copied from a CD are read-only, and the system refuses to delete or replace those.
void MakeWritable(const std::wstring& path, DWORD attributes)
{
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

bool IsDotEntry(const wchar_t* name)
{
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// Failures are not reported here: whatever cannot be removed stays, and DeleteTree's
// RemoveDirectoryW then fails on the non-empty folder.
void DeleteContents(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // In a do-while, continue jumps to the FindNextFileW condition, so "." and ".." are
        // skipped without ending the loop.
        if (IsDotEntry(entry.cFileName))
            continue;
        std::wstring path = folder + L"\\" + entry.cFileName;
        MakeWritable(path, entry.dwFileAttributes);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            DeleteTree(path);
        else
            DeleteFileW(path.c_str());
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

// Creates every folder along `path` after its root (drive or share); existing ones are fine.
bool CreateMissingFolders(const std::wstring& path)
{
    // For "C:\A\B", PathSkipRootW points at "A", so end starts at 3; the loop creates "C:\A"
    // (separator at 4), then the whole path once the search returns npos.
    const wchar_t* afterRoot = PathSkipRootW(path.c_str());
    size_t end = afterRoot ? static_cast<size_t>(afterRoot - path.c_str()) : 0;
    for (;;) {
        end = path.find_first_of(kSeparators, end + 1);
        std::wstring folder = path.substr(0, end);
        // CreateDirectoryW fails on an existing folder, so the attribute check tells "already
        // there" apart from a real failure, such as a file of that name.
        if (!CreateDirectoryW(folder.c_str(), nullptr) && !IsFolder(GetFileAttributesW(folder.c_str())))
            return false;
        if (end == std::wstring::npos)
            return true;
    }
}

bool CopyFileReplacing(const std::wstring& from, const std::wstring& to)
{
    // CopyFileW with FALSE for fail-if-exists overwrites, but not a read-only target, so that
    // attribute is cleared first.
    MakeWritable(to, GetFileAttributesW(to.c_str()));
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

} // namespace

bool ReadUtf16File(const std::wstring& path, std::wstring& text)
{
    std::string bytes;
    bool opened = ReadWholeFile(path, bytes);
    // 5 bytes give 2 characters, because the integer division drops the odd last byte. The text is
    // filled even when opening failed, from whatever bytes ReadWholeFile left.
    text.assign(bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        memcpy(&text[0], bytes.data(), text.size() * sizeof(wchar_t));
    text.erase(std::min(text.find(L'\0'), text.size()));
    return opened;
}

bool DeleteTree(const std::wstring& folder)
{
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (!IsFolder(attributes))
        return false;
    // Only the link of a linked folder goes; what it points at is not ours to delete.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        DeleteContents(folder);
    MakeWritable(folder, attributes);
    return RemoveDirectoryW(folder.c_str()) != FALSE;
}

bool DeleteTopFolder(const std::wstring& relativePath, const std::wstring& baseFolder)
{
    if (!StaysInsideRoot(relativePath, true))
        return false;
    // For "\APPS\X" the top folder is "APPS", and baseFolder\APPS goes; a path made only of
    // separators removes baseFolder itself.
    size_t start = relativePath.find_first_not_of(kSeparators);
    if (start == std::wstring::npos)
        return DeleteTree(baseFolder);
    size_t end = relativePath.find_first_of(kSeparators, start);
    return DeleteTree(JoinPath(baseFolder, relativePath.substr(start, end - start)));
}

bool CopyTree(const std::wstring& relativePath, const std::wstring& sourceRoot, const std::wstring& destinationRoot)
{
    if (!StaysInsideRoot(relativePath, true))
        return false;
    std::wstring source = JoinPath(sourceRoot, relativePath);
    std::wstring destination = JoinPath(destinationRoot, relativePath);
    if (!CreateMissingFolders(destination))
        return false;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((source + L"\\*.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool copied = true;
    // A failed entry ends the loop at once; as in DeleteContents, continue re-evaluates the
    // condition, so copied keeps its previous value.
    do {
        if (IsDotEntry(entry.cFileName))
            continue;
        std::wstring name = entry.cFileName;
        copied = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                     ? CopyTree(JoinPath(relativePath, name), sourceRoot, destinationRoot)
                     : CopyFileReplacing(source + L"\\" + name, destination + L"\\" + name);
    } while (copied && FindNextFileW(find, &entry));
    // FindNextFileW returns false both at the end and on an error; only ERROR_NO_MORE_FILES means
    // every entry was seen.
    bool enumerationEnded = copied && GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(find);
    return enumerationEnded;
}
