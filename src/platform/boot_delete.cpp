/*
 * Schedules a file for deletion or renaming at the next restart, first through MoveFileExW's
 * delayed move and, when the system refuses, by adding a rename line to WinInit.Ini in the Windows
 * folder. The INI edit reads the whole file, plans where the line goes relative to a [rename]
 * header, then inserts it in place by growing the file through a mapping and shifting the tail.
 */
#include "platform/boot_delete.h"

#include "framework/text.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

size_t FindNoCase(const std::string& text, const std::string& what)
{
    // ASCII-only folding: adding 32 maps 'A'..'Z' onto 'a'..'z', so [RENAME] and [Rename] both
    // match.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    auto it = std::search(text.begin(), text.end(), what.begin(), what.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    return it == text.end() ? std::string::npos : static_cast<size_t>(it - text.begin());
}

// Where the rename line goes, and what is inserted there, so that no existing line is joined.
void PlanInsertion(const std::string& content, const std::string& line, size_t& at, std::string& insert)
{
    size_t header = FindNoCase(content, "[rename]");
    if (header != std::string::npos) {
        // The line goes right after the header's own line, at the start of the section.
        size_t lineEnd = content.find('\n', header);
        if (lineEnd != std::string::npos) {
            at = lineEnd + 1;
            insert = line;
        } else {
            at = content.size();
            // A header on the last line with no line break gets one first, so the header line
            // stays intact.
            insert = "\r\n" + line;
        }
        return;
    }
    at = content.size();
    bool needsBreak = !content.empty() && content.back() != '\n';
    // Example: content ending in "x=1" with no newline gets "\r\n[rename]\r\n" and then the line;
    // an empty file gets only the header and the line.
    insert = (needsBreak ? "\r\n" : "") + std::string("[rename]\r\n") + line;
}

bool ReadWhole(HANDLE file, DWORD size, std::string& content)
{
    content.assign(size, '\0');
    DWORD read = 0;
    // A short read counts as failure, so the insertion is never planned from partial content.
    return size == 0 || (ReadFile(file, &content[0], size, &read, nullptr) && read == size);
}

// Grows the file through a mapping and moves the tail to make room for the insertion.
bool InsertMapped(HANDLE file, DWORD size, size_t at, const std::string& insert)
{
    DWORD grown = size + static_cast<DWORD>(insert.size());
    // A mapping larger than the file extends the file on disk to that size.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, grown, nullptr);
    if (!mapping)
        return false;
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, grown));
    if (!view) {
        CloseHandle(mapping);
        return false;
    }
    // The tail moves first, with memmove because the ranges overlap, then the insertion fills the
    // gap. Example: size 20, at 10, 5 bytes inserted: bytes 10..19 move to 15..24 and the
    // insertion takes 10..14.
    std::memmove(view + at + insert.size(), view + at, size - at);
    std::memcpy(view + at, insert.data(), insert.size());
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return true;
}

} // namespace

bool WriteWinInitRename(const std::wstring& winInitPath, const std::wstring& existing, const std::wstring& newPath)
{
    HANDLE file = CreateFileW(winInitPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD size = GetFileSize(file, nullptr);
    std::string content;
    bool written = false;
    if (size != INVALID_FILE_SIZE && ReadWhole(file, size, content)) {
        // The line is written in the ANSI code page as <new>=<existing>, with NULL as the new name
        // when there is none.
        std::string line = TextToCodePage(CP_ACP, newPath.empty() ? L"NULL" : newPath) + "=" + TextToCodePage(CP_ACP, existing) + "\r\n";
        size_t at = 0;
        std::string insert;
        PlanInsertion(content, line, at, insert);
        written = InsertMapped(file, size, at, insert);
    }
    CloseHandle(file);
    return written;
}

bool ScheduleDeleteAtBoot(const std::wstring& existing, const std::wstring& newPath)
{
    // A successful delayed move needs no fallback, so it returns false, which reports only whether
    // WinInit.Ini was written.
    if (MoveFileExW(existing.c_str(), newPath.empty() ? nullptr : newPath.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT))
        return false;
    wchar_t windows[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    // Zero is a failure, and a length of MAX_PATH or more means the folder did not fit the buffer.
    if (length == 0 || length >= MAX_PATH)
        return false;
    return WriteWinInitRename(std::wstring(windows) + L"\\WinInit.Ini", existing, newPath);
}
