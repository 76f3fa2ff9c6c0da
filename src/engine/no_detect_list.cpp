#include "engine/no_detect_list.h"

#include "engine/file_tree.h"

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

// The file is 8-bit text in the system's code page.
std::wstring FromAnsi(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

} // namespace

void LoadNoDetectList()
{
    std::vector<std::wstring>& list = NoDetectList();
    list.clear();
    std::string text;
    ReadWholeFile(kNoDetectListPath, text);
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        list.push_back(FromAnsi(text.substr(start, end - start)));
    DeleteFileW(kNoDetectListPath);
}

bool IsInNoDetectList(const std::wstring& title)
{
    for (const std::wstring& entry : NoDetectList())
        if (entry == title)
            return true;
    return false;
}
