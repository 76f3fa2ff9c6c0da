#pragma once
#include <string>

// True when `path` names an existing file (a folder does not count).
bool FileExists(const std::wstring& path);
// Reads the whole file into `bytes` (others may keep it open for reading and writing);
// false, with nothing read, when it cannot be opened.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);
// Puts `from` in place of `to` in one step (the old `to` is whole until then), written through to
// the disk. A reader that holds `to` open for a moment is waited for, up to about two seconds.
bool MoveOver(const std::wstring& from, const std::wstring& to);
// True when `path` names an existing folder.
bool FolderExists(const std::wstring& path);
// True when `path` names an existing file or folder.
bool PathExists(const std::wstring& path);

// The path in the form every other call takes. A program started from a share may see its own
// path as "\\?\UNC\server\share\...", and under Wine as "UNC\server\share\...": both become
// "\\server\share\...". "\\?\C:\..." becomes "C:\...".
std::wstring PlainPath(std::wstring path);
