#include "ui/os_chooser.h"

#include "platform/config_registry.h"
#include "app/install_app.h"
#include "catalogue/mode_flags.h"
#include "engine/process_runner.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"
#include "ui/os_chooser_dialog.h"

namespace {

// The choice a chooser left for this run is used once.
bool TakeReturnedOS()
{
    std::wstring chosen;
    if (!ReadConfigValue(L"ReturnedOS", chosen) || chosen.empty())
        return false;
    DeleteConfigValue(L"ReturnedOS");
    return true;
}

bool ChooseHere(const CInstallApp& app)
{
    CInstspDlg dialog;
    dialog.m_strProductTitle = ChooserProductTitle();
    dialog.m_strInstalledOS = InstalledSystemName(app.m_nOSType, app.m_strBitness);
    dialog.m_strCatalogueName = app.m_strExeName + L".INI";
    if (dialog.DoModal() == IDCANCEL)
        return false;
    return TakeReturnedOS();
}

// The chooser program runs from a copy in the temporary folder, so the CD can be changed under
// it; it reports the choice through "ReturnedOS" to the installer it starts again.
void StartChooserProgram(CInstallApp& app)
{
    std::wstring copy = app.m_strTempPath + L"osapply.exe";
    // A copy left by an earlier CD must not run in place of this CD's chooser.
    if (!CopyFileW((app.m_strCDRoot + L"\\ossel.exe").c_str(), copy.c_str(), FALSE))
        DeleteFileW(copy.c_str());
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    app.m_strCDRoot = app.m_strTempPath.substr(0, app.m_strTempPath.size() - 1);
    PROCESS_INFORMATION process;
    if (RunProcess(app, app, process, L"", L"\\", L"\"" + copy + L"\"", L"", SW_SHOWNORMAL, true)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

} // namespace

std::wstring ChooserProductTitle()
{
    return ResourceString(Modes().CBCDMode ? IDS_APP_TITLE_CTO_CBCD : IDS_APP_TITLE);
}

bool RunOSChooserStep(CInstallApp& app)
{
    if (TakeReturnedOS())
        return true;
    if (app.m_catalogue.WINPE)
        return ChooseHere(app);
    StartChooserProgram(app);
    return false;
}
