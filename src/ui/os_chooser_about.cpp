#include "ui/os_chooser_about.h"

#include "app/install_app.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"

// Placeholder until the About box dialog (CDlgAbout) joins the program: the product name and
// version in a box with the About box's caption.
void ShowAboutBox(HWND owner)
{
    const CInstallApp& app = CInstallApp::Get();
    std::wstring product = ResourceString(IDS_APP_TITLE);
    std::wstring version = Format(ResourceString(IDS_ABOUT_VERSION), app.m_wVersion[0], app.m_wVersion[1],
                                  app.m_wVersion[2], app.m_wVersion[3]);
    MessageBoxW(owner, (product + L"\n" + version).c_str(), (L"About " + product).c_str(),
                MB_OK | MB_ICONINFORMATION);
}
