// The chooser program of a multi-OS CD set. The installer starts it as "osapply.exe" from the
// temporary folder and ends; the user chooses an operating system here, changes to its CD when
// needed, and on OK the choice goes to "ReturnedOS" and the installer on the CD in the drive
// starts again to take it.
#include "platform/config_registry.h"
#include "catalogue/mode_flags.h"
#include "catalogue/profile_reader.h"
#include "engine/process_runner.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "platform/os_version.h"
#include "records/program_exit.h"
#include "resources/string_ids.h"
#include "ui/os_chooser.h"
#include "ui/os_chooser_dialog.h"

#include <windows.h>

namespace {

const wchar_t kInstaller[] = L"INSTALL";

// The message boxes carry the installer's title. The About box tells no model or catalogue
// version: the chooser reads no catalogue of its own.
class CChooserApp : public CWinApp {
public:
    bool InitInstance() override
    {
        m_strTitle = ResourceString(IDS_APP_TITLE);
        const std::wstring bitness = QueryBitness();
        const int osType = QueryOSCode(bitness);
        ReadCDMode();
        COSChooserDialog dialog;
        dialog.m_strProductTitle = ChooserProductTitle();
        dialog.m_strInstalledOS = InstalledSystemName(osType, bitness);
        dialog.m_strCatalogueName = std::wstring(kInstaller) + L".INI";
        dialog.m_bFollowCDChange = true;
        if (dialog.DoModal() == IDOK && StartInstaller())
            return false;
        // Nothing goes on from here. The installer that started this program ended before its
        // clean-up: a CD root left behind would send the next start from another CD to this one,
        // and a choice no installer took would skip the question at the next start.
        DeleteConfigValue(L"ReturnedOS");
        DeleteConfigValue(L"CDRoot");
        return false;
    }

    // Ends as the installer does: an unexpected error with its failure code.
    int ExitCode(bool unexpectedError) const override
    {
        return ExitCodeOf(unexpectedError ? ProgramEnd::Failed : ProgramEnd::Done);
    }

private:
    // The caption names the product as the installer of the CD in the drive does.
    void ReadCDMode()
    {
        std::wstring appPath;
        ProfileReader catalogue;
        if (ReadConfigValue(L"AppPath", appPath) && catalogue.Load(appPath + L"\\" + kInstaller + L".INI"))
            Modes().CBCDMode = catalogue.GetString(L"System", L"SupportCBCD", L"") == L"1";
    }

    bool StartInstaller()
    {
        std::wstring appPath;
        if (!ReadConfigValue(L"AppPath", appPath))
            return false;
        std::wstring program = appPath + L"\\" + kInstaller + L".EXE";
        PROCESS_INFORMATION process;
        DWORD error = StartProcess(L"\"" + program + L"\"", appPath, SW_SHOWNORMAL, process);
        if (error != ERROR_SUCCESS) {
            PromptString(MB_OK | MB_ICONWARNING, IDS_EXECUTE_FAILED, program, SystemErrorText(error));
            return false;
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }
};

CChooserApp theApp;

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    return theApp.Run(instance, commandLine);
}
