/*
 * Keeps one process-wide list of titles. LoadNoDetectList fills it from the fixed file and deletes
 * that file, LoadNoDetectListFrom fills it from any file and leaves the file, and IsInNoDetectList
 * checks a title against whatever was loaded last.
 */
#include "engine/no_detect_list.h"

#include "framework/files.h"
#include "framework/text.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

const wchar_t kNoDetectListPath[] = L"C:\\NODETECT.LST";

std::vector<std::wstring>& NoDetectList()
{
    static std::vector<std::wstring> list;
    return list;
}

} // namespace

void LoadNoDetectList()
{
    LoadNoDetectListFrom(kNoDetectListPath);
    DeleteFileW(kNoDetectListPath);
}

void LoadNoDetectListFrom(const std::wstring& path)
{
    std::vector<std::wstring>& list = NoDetectList();
    list.clear();
    std::string text;
    ReadWholeFile(path, text);
    // Each pass takes the text before the next CR LF and moves past those two bytes, so "A\r\nB"
    // gives only "A" and a cut-short last line is dropped.
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        // The file is 8-bit text in the system's code page.
        list.push_back(TextFromCodePage(CP_ACP, text.data() + start, end - start));
}

bool IsInNoDetectList(const std::wstring& title)
{
    for (const std::wstring& entry : NoDetectList())
        if (entry == title)
            return true;
    return false;
}
