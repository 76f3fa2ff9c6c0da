#pragma once
#include <string>

// True when `path` names an existing file (a folder does not count).
bool FileExists(const std::wstring& path);
// True when `path` names an existing file or folder.
bool PathExists(const std::wstring& path);
