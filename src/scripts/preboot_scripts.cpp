/*
 * Writes the small pre-boot batch files into PreBootFolder, each through its own GeneratedFile.
 * DETECT.BAT and SETPART.BAT are replaced, while BVER.BAT is appended to.
 */
#include "scripts/preboot_scripts.h"

#include "framework/string_table.h"
#include "resources/string_ids.h"
#include "scripts/generated_file.h"
#include "scripts/script_rules.h"

namespace {

const wchar_t kNoDetectList[] = L"C:\\NODETECT.LST";

std::wstring PreBootFile(const CInstallObjectArray& catalogue, const wchar_t* name)
{
    return PreBootFolder(catalogue) + L"\\" + name;
}

bool NeedsDetection(const CInstallObjectArray& catalogue, const CInstallObject& item, int factoryFilter)
{
    // In stepped mode a step installs an early item, so it needs no detection here. Only chosen
    // items with static detection and a detect command are run.
    bool installedByStep = IsSteppedMode(catalogue) && item.Level < StartLevel(catalogue);
    return IsChosenForInstall(item, factoryFilter) && !item.DetectCommand.empty() &&
           item.Detect == DetectModeStatic && !installedByStep;
}

} // namespace

int WriteDetectionScript(const CInstallObjectArray& catalogue, int factoryFilter)
{
    GeneratedFile file;
    if (!file.Open(PreBootFile(catalogue, L"DETECT.BAT")))
        return 0;
    file.Write(L"@echo off\r\n");
    // The list is deleted first so that titles from an earlier run do not remain.
    file.WriteFormat(L"if exist %s del %s > nul\r\n", kNoDetectList, kNoDetectList);
    file.WriteFormat(L"echo %s\r\n", ResourceString(IDS_SCRIPT_DETECTING_HARDWARE));
    for (size_t i = 0; i < catalogue.GetSize(); ++i) {
        const CInstallObject& item = catalogue.GetAt(i);
        if (!NeedsDetection(catalogue, item, factoryFilter))
            continue;
        file.WriteFormat(L"cd %s\r\n", catalogue.TempInstallPath + L"\\" + item.AutoPath);
        file.WriteFormat(L"call %s\r\n", item.DetectCommand);
        // "if not errorlevel 1" holds for exit code 0, so a command that ends with 0 adds the
        // item's title.
        file.WriteFormat(L"if not errorlevel 1 echo %s>> %s\r\n", item.Title, kNoDetectList);
    }
    return 1;
}

int WritePartitionScript(const CInstallObjectArray& catalogue)
{
    GeneratedFile file;
    if (!file.Open(PreBootFile(catalogue, L"SETPART.BAT")))
        return 0;
    file.WriteFormat(L"@set PARTITIONS=%d\r\n", catalogue.Partitions);
    return 1;
}

int MarkVersionScript(const CInstallObjectArray& catalogue, int skip)
{
    if (skip != 0)
        return 1;
    GeneratedFile file;
    // Append keeps BVER.BAT's existing lines, and the file is created if it is missing.
    if (!file.Open(PreBootFile(catalogue, L"BVER.BAT"), GeneratedFile::Mode::Append))
        return 0;
    file.WriteFormat(L"@echo %s\r\n", ResourceString(IDS_SCRIPT_CUSTOM_MARK));
    return 1;
}
