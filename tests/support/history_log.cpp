/*
 * Splits a UTF-8 history log into lines and strips each line's fixed-width time stamp so tests can
 * compare bare events.
 */
#include "support/history_log.h"

#include "framework/text.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <regex>

std::vector<std::wstring> HistoryLines(const std::wstring& path)
{
    std::string bytes = ReadFileBytes(path);
    if (bytes.empty())
        return {};
    // rfind from position 0 matches only at the start; the decode below skips three bytes whether
    // or not the mark was there.
    EXPECT_EQ(0u, bytes.rfind("\xEF\xBB\xBF", 0)) << "the log starts with the UTF-8 mark";
    std::wstring text = TextFromCodePage(CP_UTF8, bytes.data() + 3, bytes.size() - 3);
    std::vector<std::wstring> lines;
    // Only text ended by CR LF becomes a line, so anything after the last CR LF is dropped.
    for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::wstring HistoryEvent(const std::wstring& line)
{
    static const std::wregex stamp(L"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} ");
    EXPECT_TRUE(std::regex_search(line, stamp)) << line.c_str();
    // "YYYY-MM-DD HH:MM:SS " is 20 characters, so the event starts at index 20.
    return line.size() > 20 ? line.substr(20) : line;
}

std::vector<std::wstring> HistoryEvents(const std::wstring& path)
{
    std::vector<std::wstring> events;
    for (const std::wstring& line : HistoryLines(path))
        events.push_back(HistoryEvent(line));
    return events;
}

std::wstring WithoutDuration(const std::wstring& event)
{
    static const std::wregex duration(L" after \\d+\\.\\d s;");
    // Only the first duration is replaced, e.g. " after 12.3 s;" becomes " after # s;".
    return std::regex_replace(event, duration, L" after # s;", std::regex_constants::format_first_only);
}
