#pragma once
// Files and folders for tests: real ones, in the Wine prefix's temporary folder.
#include "framework/files.h"

#include <string>

// The Windows view of a path on the Linux side (Wine's Z: drive).
std::wstring WinePath(const char* linuxPath);
// The program under test, INSTALL.EXE, as built.
std::wstring BuiltProgramPath(const wchar_t* fileName = L"INSTALL.EXE");

// The bytes of UTF-16LE text without a byte-order mark, as the program writes its files.
std::string Utf16Bytes(const std::wstring& text);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);
// A file of UTF-16LE text without a byte-order mark, as text; empty when missing or odd-sized.
std::wstring Utf16FileText(const std::wstring& path);
std::wstring SystemTempPath();  // with its trailing backslash

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::wstring& prefix = L"corvane", const std::wstring& parent = SystemTempPath());
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

