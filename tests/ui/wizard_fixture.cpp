/*
 * WizardTest fills `app` with a model, titles, every install type enabled and two partitions, and
 * clears the global mode flags on both ends of each test. RunWizard and RunWizardFrom build a new
 * CWizardInstall from app and show it while a UserSession runs the test's callback against the
 * window found by its first title. The callback drives the sheet through ShowsButtons, ShowsTitle
 * and ShowsControl, each of which polls for up to three seconds. A wizard the callback leaves open
 * is cancelled, so the test fails instead of hanging.
 */
#include "wizard_fixture.h"

#include "catalogue/mode_flags.h"
#include "framework/common_controls.h"
#include "framework/format.h"
#include "framework/property_sheet.h"
#include "framework/string_table.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "support/window_driver.h"

const wchar_t kBaseTitle[] = L"Corvane Application and Driver Installer - Corvane X100";

// Back and Next count only when both visible and enabled. A visible Finish adds PSWIZB_FINISH when
// enabled and PSWIZB_DISABLEDFINISH when not; for example, Back enabled with a greyed Finish reads
// PSWIZB_BACK | PSWIZB_DISABLEDFINISH.
DWORD ShownButtons(HWND sheet)
{
    DWORD flags = 0;
    if (ControlVisible(sheet, ID_WIZBACK) && ControlEnabled(sheet, ID_WIZBACK))
        flags |= PSWIZB_BACK;
    if (ControlVisible(sheet, ID_WIZNEXT) && ControlEnabled(sheet, ID_WIZNEXT))
        flags |= PSWIZB_NEXT;
    if (ControlVisible(sheet, ID_WIZFINISH))
        flags |= ControlEnabled(sheet, ID_WIZFINISH) ? PSWIZB_FINISH : PSWIZB_DISABLEDFINISH;
    return flags;
}

bool ShowsButtons(HWND sheet, DWORD buttons)
{
    // The match is exact, so a page showing Back and Next fails a wait for Back alone.
    return WaitUntil([&] { return ShownButtons(sheet) == buttons; }, 3000);
}

bool ShowsTitle(HWND sheet, const std::wstring& title)
{
    return WaitUntil([&] { return WindowText(sheet) == title; }, 3000);
}

bool ShowsControl(HWND sheet, int id)
{
    return WaitUntil([&] { return ControlVisible(sheet, id); }, 3000);
}

std::wstring TitleOf(UINT id) { return Format(ResourceString(id), kBaseTitle); }

WizardTest::WizardTest()
{
    EnableControlContainer();
    Modes() = ModeFlags();
    app.m_strTitle = ResourceString(IDS_APP_TITLE);
    app.m_strModel = L"Corvane X100";
    app.m_nOSType = OSWinXP;
    app.m_bAppsEnabled = app.m_bAutoAppsEnabled = app.m_bRestoreEnabled = true;
    app.m_bBuilderEnabled = app.m_bReinstallEnabled = app.m_bBootFromCD = true;
    app.m_catalogue.Version = L"2.10";
    app.m_nPartitions = app.m_catalogue.Partitions = 2;
}

WizardTest::~WizardTest() { Modes() = ModeFlags(); }

namespace {

// After a failed step the wizard may still be open, possibly asking: it is cancelled, its
// question answered, so that the failure ends the test instead of hanging it.
void CloseWizardLeftOpen(HWND sheet)
{
    if (WaitForWindowGone(sheet, 3000))
        return;
    ADD_FAILURE() << "the wizard is still open";
    // Each round answers any exit question before pressing Cancel, because a question left open
    // would block the sheet. It repeats until the sheet is gone or fifteen seconds pass.
    WaitUntil(
        [&] {
            AnswerMessageBox(L"Are you sure you want to", IDOK, 200);
            PressButton(sheet, IDCANCEL);
            return WaitForWindowGone(sheet, 500);
        },
        15000);
}

// Shows the wizard with `show` while `user` plays at it, from the window titled `firstTitle`; a
// wizard the user left open is closed. What `show` returned.
INT_PTR ShowWhileTheUserPlays(const std::function<INT_PTR()>& show, const std::function<void(HWND)>& user,
                              const std::wstring& firstTitle)
{
    INT_PTR result = 0;
    {
        UserSession session([&] {
            HWND sheet = WaitForWindow(firstTitle);
            ASSERT_TRUE(sheet) << "no wizard titled " << testing::PrintToString(firstTitle);
            user(sheet);
            CloseWizardLeftOpen(sheet);
        });
        // This call blocks until the wizard closes; the inner block ends the session before the
        // result is returned.
        result = show();
    }
    return result;
}

} // namespace

INT_PTR WizardTest::RunWizard(const std::function<void(HWND)>& user, const std::wstring& firstTitle)
{
    wizard = std::make_unique<CWizardInstall>(app, app, app);
    return ShowWhileTheUserPlays([&] { return wizard->Run(); }, user, firstTitle);
}

INT_PTR WizardTest::RunWizardFrom(const std::function<CWizardPage&(CWizardInstall&)>& first, const std::function<void(HWND)>& user,
                                  const std::wstring& firstTitle)
{
    wizard = std::make_unique<CWizardInstall>(app, app, app);
    // Only the page `first` returns is added, so the sheet starts and ends on that page, shown
    // with DoModal instead of Run.
    wizard->AddPage(&first(*wizard));
    return ShowWhileTheUserPlays([&] { return wizard->DoModal(); }, user, firstTitle);
}
