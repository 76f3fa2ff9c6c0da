#pragma once
// The CD's boot-order and network tools as their stand-ins record their runs (CDTOOLS.LOG in the
// temporary folder), for tests that start them through the program.
#include "support/test_files.h"

#include <string>
#include <vector>

inline std::wstring CdToolsLogPath() { return SystemTempPath() + L"CDTOOLS.LOG"; }

// The log's lines, oldest first, without their line ends.
inline std::vector<std::wstring> CdToolsLogLines()
{
    std::string bytes = ReadFileBytes(CdToolsLogPath());
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(std::wstring(bytes.begin() + start, bytes.begin() + end));  // the tests use ASCII paths
    return lines;
}

inline void ClearCdToolsLog() { DeleteFileW(CdToolsLogPath().c_str()); }
