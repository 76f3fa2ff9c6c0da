/*
 * Sets environment variables for this process: PrependBinToPath puts <CD root>\BIN in front of
 * PATH, and ApplyEnvironmentFile reads CENV.BAT with ReadUtf16File and scans it twice, once per
 * keyword spelling, passing each name and value to SetVariable.
 */
#include "engine/environment_file.h"

#include "engine/file_tree.h"

#include <windows.h>

#include <algorithm>

namespace {

void SetVariable(const std::wstring& name, const std::wstring& value)
{
    // A line such as "set =x" gives an empty name and is skipped; an empty value passes null,
    // which removes the variable.
    if (!name.empty())
        SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
}

// Applies the assignment after every occurrence of `keyword` ("set " or "SET ").
void ApplyAssignments(const std::wstring& text, const std::wstring& keyword)
{
    // Turns npos from a failed search into the text's end, so the substr calls below stay in range
    // when a line has no line end.
    auto clamp = [&](size_t position) { return std::min(position, text.size()); };
    size_t at = text.find(keyword);
    while (at != std::wstring::npos) {
        size_t nameStart = clamp(text.find_first_not_of(L' ', at + keyword.size()));
        size_t nameEnd = clamp(text.find_first_of(L"=\r\n", nameStart));
        at = nameEnd;
        // Trace of "set A = 1\r\n": the name is "A " (the blank before "=" stays) and the value is
        // "1"; without "=" before the line end, the search goes on from there.
        if (nameEnd < text.size() && text[nameEnd] == L'=') {
            size_t valueStart = clamp(text.find_first_not_of(L' ', nameEnd + 1));
            size_t valueEnd = clamp(text.find_first_of(L"\r\n", valueStart));
            SetVariable(text.substr(nameStart, nameEnd - nameStart), text.substr(valueStart, valueEnd - valueStart));
            at = valueEnd;
        }
        at = text.find(keyword, at);
    }
}

} // namespace

std::wstring EnvironmentValue(const std::wstring& name)
{
    // With no buffer the call returns the size including the terminating NUL ("abc" gives 4); the
    // second call returns the length without it (3), which drops the NUL.
    DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0)
        return std::wstring();
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name.c_str(), &value[0], size));
    return value;
}

void PrependBinToPath(const StartRecord& start)
{
    std::wstring path = start.m_strCDRoot + L"\\BIN;" + EnvironmentValue(L"PATH");
    SetEnvironmentVariableW(L"PATH", path.c_str());
}

void ApplyEnvironmentFile(const StartRecord& start)
{
    std::wstring text;
    if (!ReadUtf16File(start.m_strCDRoot + L"\\BIN\\CENV.BAT", text))
        return;
    // Because the upper-case pass runs second, a name set under both spellings keeps its "SET "
    // value, whatever the order in the file.
    ApplyAssignments(text, L"set ");
    ApplyAssignments(text, L"SET ");
}
