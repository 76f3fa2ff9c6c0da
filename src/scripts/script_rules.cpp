/*
 * Small parsing and naming helpers shared by the script and catalogue writers.
 */
#include "scripts/script_rules.h"

#include <windows.h>

#include <cwchar>

namespace {
const wchar_t kWorkFolder[] = L"C:\\KTLXTMP";

std::wstring WordAt(const wchar_t* const words[], int count, int index)
{
    // An index that is negative or past the table yields an empty word.
    return index >= 0 && index < count ? words[index] : L"";
}
} // namespace

int DecimalValue(const std::wstring& text, int fallback)
{
    int value = 0;
    // "  12abc" gives 12, while "abc" or an empty string gives the fallback.
    return swscanf(text.c_str(), L"%d", &value) == 1 ? value : fallback;
}

bool IsSteppedMode(const CInstallObjectArray& catalogue)
{
    double version = 0;
    // "1.1" counts as stepped, while "1.06" and unreadable text do not.
    return swscanf(catalogue.InstallVersion.c_str(), L"%lg", &version) == 1 && version > 1.06;
}

int StartLevel(const CInstallObjectArray& catalogue)
{
    return DecimalValue(catalogue.InstallStart, 1);
}

bool IsChosenForInstall(const CInstallObject& item, int factoryFilter)
{
    // Filter 0 reads MinimumSelected and any other value reads Factory. Either way, an empty
    // AutoCommand rules the item out.
    bool chosen = factoryFilter == 0 ? item.MinimumSelected : item.Factory;
    return chosen && !item.AutoCommand.empty();
}

std::wstring RebootWord(int reboot)
{
    static const wchar_t* const words[] = {L"no", L"yes", L"before", L"after", L"both", L"shutdown"};
    return WordAt(words, 6, reboot);
}

std::wstring DetectWord(int detect)
{
    static const wchar_t* const words[] = {L"no", L"static", L"dynamic"};
    return WordAt(words, 3, detect);
}

std::wstring JoinList(const StringList& list)
{
    std::wstring joined;
    for (size_t i = 0; i < list.size(); ++i)
        joined += (i ? L"," : L"") + list[i];
    return joined;
}

std::wstring PreBootFolder(const CInstallObjectArray& catalogue)
{
    return catalogue.WINPE ? WorkFolder() : L"A:";
}

std::wstring WorkFolder()
{
    // The result is not checked, so a folder that already exists is simply used.
    CreateDirectoryW(kWorkFolder, nullptr);
    return kWorkFolder;
}
