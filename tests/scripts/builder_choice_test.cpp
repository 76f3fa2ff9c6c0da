// The pre-boot writers and the custom install list take the Configuration Builder's checks, not
// the applications install's: the wizard keeps the two sets of checks in different flags.
#include "scripts/catalogue_writer.h"
#include "scripts/copy_install_script.h"
#include "scripts/custom_install_list.h"
#include "scripts/preboot_scripts.h"
#include "script_test_support.h"

#include <windows.h>

namespace {

// These are the titles of the two items. Neither title contains the other, so a search for one can
// never match the other.
const std::wstring kBuilderPick = L"Builder pick";
const std::wstring kApplicationsPick = L"Applications pick";

// Adds a level-6 item with static detection. Its detect command, automatic path and files all sit
// under `folder`, so the folder name is what the scripts show, and disk 1 serves both automatic
// and manual installs.
CInstallObject& AddLateItem(CInstallObjectArray& c, const std::wstring& title, const std::wstring& folder)
{
    return AddItem(c, [&](CInstallObject& i) {
        i.Title = title;
        i.Level = 6;
        i.Detect = DetectModeStatic;
        i.DetectCommand = folder + L"\\DETECT.EXE";
        i.AutoDisk = i.ManualDisk = L"1";
        i.AutoPath = folder;
        i.AutoCommand = L"SETUP.BAT";
        i.AutoFiles = {L"SETUP.BAT"};
    });
}

// Under WinPE, so every pre-boot file goes to C:\KTLXTMP.
void FillCatalogue(CInstallObjectArray& c)
{
    c.WINPE = true;
    c.InstallVersion = L"1.07";
    c.InstallStart = L"5";
    c.TempInstallPath = L"C:\\T";
    // The builder item is chosen only through MinimumSelected and the applications item only
    // through Selected, so each output can show just one of them, and the test expects the
    // builder's.
    CInstallObject& builder = AddLateItem(c, kBuilderPick, L"BUILDERPICK");
    builder.MinimumSelected = true;
    builder.Selected = false;
    CInstallObject& applications = AddLateItem(c, kApplicationsPick, L"APPSPICK");
    applications.Selected = true;
    applications.MinimumSelected = false;
}

// Reads the written file and then deletes it, so a later output cannot find text written for an
// earlier one.
std::wstring WrittenText(const wchar_t* path)
{
    std::wstring text = Utf16FileText(path);
    DeleteFileW(path);
    return text;
}

class BuilderChoice : public ScriptTest {};

} // namespace

TEST_F(BuilderChoice, ReachesEveryPreBootFileAndTheCustomInstallList)
{
    CInstallObjectArray catalogue;
    FillCatalogue(catalogue);
    bool writeRequested = false;
    struct Output {
        const char* name;
        std::function<std::wstring()> written; // the text in which the items' titles or folders show
        std::wstring builderMark;
        std::wstring applicationsMark;
    } outputs[] = {
        {"diskette catalogue copy",
         [&] {
             EXPECT_EQ(1, WriteDisketteCatalogue(catalogue, 0, writeRequested));
             return WrittenText(L"C:\\KTLXTMP\\INSTALL.INI");
         },
         L"Title=" + kBuilderPick + L"\r\n", L"Title=" + kApplicationsPick + L"\r\n"},
        {"copy-and-install script",
         [&] {
             // The 32 passed here also appears in the expected file name, COPYINST32.BAT.
             EXPECT_EQ(1, WriteCopyInstallScript(catalogue, 0, 32, false));
             return WrittenText(L"C:\\KTLXTMP\\COPYINST32.BAT");
         },
         L"BUILDERPICK", L"APPSPICK"},
        {"detection script",
         [&] {
             EXPECT_EQ(1, WriteDetectionScript(catalogue, 0));
             return WrittenText(L"C:\\KTLXTMP\\DETECT.BAT");
         },
         L"BUILDERPICK\\DETECT.EXE", L"APPSPICK\\DETECT.EXE"},
        {"custom install list",
         [&] {
             CInstallObjectArray list;
             // Joining the titles with CRLF lets the marks, which end in CRLF, match whole titles
             // only.
             EXPECT_EQ(1, BuildCustomInstallList(catalogue, list, 0));
             std::wstring titles;
             for (size_t i = 0; i < list.GetSize(); ++i)
                 titles += list.GetAt(i).Title + L"\r\n";
             return titles;
         },
         kBuilderPick + L"\r\n", kApplicationsPick + L"\r\n"},
    };
    // For each output the builder's mark must appear and the applications' mark must not. The text
    // is printed on failure, and SCOPED_TRACE names the output.
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.name);
        std::wstring text = o.written();
        EXPECT_NE(std::wstring::npos, text.find(o.builderMark)) << text.c_str();
        EXPECT_EQ(std::wstring::npos, text.find(o.applicationsMark)) << text.c_str();
    }
}
