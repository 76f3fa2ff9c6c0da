/*
 * Checks WriteDetectionScript, WritePartitionScript and MarkVersionScript with WINPE set, where
 * their files go to C:\KTLXTMP. Each scenario may seed the target with bytes, then fills a
 * catalogue, runs the writer and compares the raw bytes. This checks both the UTF-16 encoding and
 * whether a writer replaces or appends. FillDetectionCatalogue adds one item per reason an item
 * can be left out of detection.
 */
#include "scripts/preboot_scripts.h"
#include "script_test_support.h"
#include "support/test_files.h"

#include <windows.h>

namespace {

// AutoPath equals the title, so each detected item's cd line names a folder with its title under
// TempInstallPath.
CInstallObject& AddDetected(CInstallObjectArray& c, const wchar_t* title, int level, int detect,
                            const wchar_t* detectCommand)
{
    return AddItem(c, [&](CInstallObject& i) {
        i.Title = title;
        i.Level = level;
        i.Detect = detect;
        i.DetectCommand = detectCommand;
        i.AutoPath = title;
        i.AutoCommand = L"SETUP.BAT";
        i.MinimumSelected = true;
    });
}

// Under WinPE, so the files go to C:\KTLXTMP.
void FillDetectionCatalogue(CInstallObjectArray& c, const wchar_t* installVersion)
{
    c.WINPE = true;
    c.InstallVersion = installVersion;
    c.InstallStart = L"5";
    c.TempInstallPath = L"C:\\T";
    // At version 1.07 only LATE is detected. EARLY is below start Level 5, DYNAMIC and NONE are
    // not static, NOCOMMAND has no detect command, UNSELECTED is not chosen, and MANUAL has no
    // AutoCommand.
    AddDetected(c, L"EARLY", 4, DetectModeStatic, L"EARLY.BAT");
    AddDetected(c, L"LATE", 5, DetectModeStatic, L"DET.BAT");
    AddDetected(c, L"DYNAMIC", 6, DetectModeDynamic, L"DYN.BAT");
    AddDetected(c, L"NONE", 6, DetectModeNone, L"NONE.BAT");
    AddDetected(c, L"NOCOMMAND", 6, DetectModeStatic, L"");
    AddDetected(c, L"UNSELECTED", 6, DetectModeStatic, L"U.BAT").MinimumSelected = false;
    AddDetected(c, L"MANUAL", 6, DetectModeStatic, L"M.BAT").AutoCommand.clear();
}

// The header removes the old list, so the echo lines that follow build it fresh.
const wchar_t kDetectionHeader[] =
    L"@echo off\r\n"
    L"if exist C:\\NODETECT.LST del C:\\NODETECT.LST > nul\r\n"
    L"echo Detecting hardware...\r\n";

class PreBootScripts : public ScriptTest {};

} // namespace

TEST_F(PreBootScripts, WritesDetectionPartitionAndVersionScripts)
{
    struct Scenario {
        const char* name;
        const wchar_t* path;
        std::string existing;  // bytes in the file before; empty: no file
        std::function<void(CInstallObjectArray&)> fill;
        std::function<bool(const CInstallObjectArray&)> write;  // every call returned 1
        std::string expected;
    } scenarios[] = {
        {"stepped: only the chosen static items from the start level on", L"C:\\KTLXTMP\\DETECT.BAT", "",
         [](CInstallObjectArray& c) { FillDetectionCatalogue(c, L"1.07"); },
         [](const CInstallObjectArray& c) { return WriteDetectionScript(c, 0) == 1; },
         Utf16Bytes(std::wstring(kDetectionHeader) +
                    L"cd C:\\T\\LATE\r\n"
                    L"call DET.BAT\r\n"
                    L"if not errorlevel 1 echo LATE>> C:\\NODETECT.LST\r\n")},
        {"not stepped: early items are detected too", L"C:\\KTLXTMP\\DETECT.BAT", "",
         [](CInstallObjectArray& c) { FillDetectionCatalogue(c, L"1.06"); },
         [](const CInstallObjectArray& c) { return WriteDetectionScript(c, 0) == 1; },
         Utf16Bytes(std::wstring(kDetectionHeader) +
                    L"cd C:\\T\\EARLY\r\n"
                    L"call EARLY.BAT\r\n"
                    L"if not errorlevel 1 echo EARLY>> C:\\NODETECT.LST\r\n"
                    L"cd C:\\T\\LATE\r\n"
                    L"call DET.BAT\r\n"
                    L"if not errorlevel 1 echo LATE>> C:\\NODETECT.LST\r\n")},
        {"nothing to detect", L"C:\\KTLXTMP\\DETECT.BAT", "junk that is replaced",
         [](CInstallObjectArray& c) { c.WINPE = true; },
         [](const CInstallObjectArray& c) { return WriteDetectionScript(c, 0) == 1; }, Utf16Bytes(kDetectionHeader)},
        {"partition count", L"C:\\KTLXTMP\\SETPART.BAT", "@set PARTITIONS=1\r\n",
         [](CInstallObjectArray& c) {
             c.WINPE = true;
             c.Partitions = 2;
         },
         [](const CInstallObjectArray& c) { return WritePartitionScript(c) == 1; },
         Utf16Bytes(L"@set PARTITIONS=2\r\n")},
        {"version script appended twice after what it held", L"C:\\KTLXTMP\\BVER.BAT", "@echo 1.0\r\n",
         [](CInstallObjectArray& c) { c.WINPE = true; },
         [](const CInstallObjectArray& c) { return MarkVersionScript(c, 0) == 1 && MarkVersionScript(c, 0) == 1; },
         "@echo 1.0\r\n" + Utf16Bytes(L"@echo Custom\r\n@echo Custom\r\n")},
        {"version script skipped", L"C:\\KTLXTMP\\BVER.BAT", "@echo 1.0\r\n",
         [](CInstallObjectArray& c) { c.WINPE = true; },
         [](const CInstallObjectArray& c) { return MarkVersionScript(c, 1) == 1; }, "@echo 1.0\r\n"},
    };
    // Each scenario uses a new catalogue and a deleted target, so no file carries over between
    // scenarios.
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        CInstallObjectArray catalogue;
        s.fill(catalogue);
        // The writers need C:\KTLXTMP to exist.
        CreateDirectoryW(L"C:\\KTLXTMP", nullptr);
        DeleteFileW(s.path);
        if (!s.existing.empty()) {
            ASSERT_TRUE(WriteFileBytes(s.path, s.existing));
        }
        // For the version script, the expected bytes show UTF-16 text appended after the file's
        // existing 8-bit line. A second argument of 1 leaves the file as it was.
        EXPECT_TRUE(s.write(catalogue));
        EXPECT_EQ(s.expected, ReadFileBytes(s.path));
    }
}
