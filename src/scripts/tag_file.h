#pragma once
// Tag files: markers the pre-boot phase looks for.
#include <string>

// Creates `path` (replacing any old file) with exactly the four bytes 31 30 00 00. While it
// cannot be created the user is asked string 43 with Retry and Cancel; false after Cancel or
// when the bytes could not be written.
bool WriteTagFile(const std::wstring& path);
