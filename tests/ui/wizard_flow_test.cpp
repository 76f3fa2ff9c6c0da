// The wizard's paths: pages appended on Next and forgotten on Back, the title and buttons of
// every page, the Confirm protocol, and the ways out.
#include "catalogue/mode_flags.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "support/scripted_message_box.h"
#include "support/window_driver.h"
#include "wizard_fixture.h"

#include <functional>
#include <vector>

namespace {

// The exit question's text; the helpers below find and answer the box that Cancel raises by this
// text, on the pages that ask it.
const wchar_t kExitQuestion[] = L"Are you sure you want to exit?";

// One page of a path: what the user sees, then what the user does there.
struct Step {
    // The title the page must show before its action runs; Walk waits for it rather than reading
    // it once.
    std::wstring title;
    // The buttons as flags in ShownButtons' encoding, e.g. PSWIZB_BACK | PSWIZB_DISABLEDFINISH for
    // Back plus a greyed Finish.
    DWORD buttons;
    // Runs on the user thread and should leave the page, so that the next step's checks see the
    // page it led to.
    std::function<void(HWND)> act;
};

// Waits up to 3000 ms for the radio button to be visible and enabled, clicks it, and waits until
// it reads as checked before pressing Next, so that Next acts on this choice and not on the type
// checked before.
std::function<void(HWND)> Choose(int radio)
{
    return [radio](HWND sheet) {
        ASSERT_TRUE(WaitUntil([&] { return ControlVisible(sheet, radio) && ControlEnabled(sheet, radio); }, 3000));
        ASSERT_TRUE(PressButton(sheet, radio));
        ASSERT_TRUE(WaitUntil([&] { return SendMessageW(FindControl(sheet, radio), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));
    };
}

// Picks the reinstall, then answers the disk-space notice that the choice raises with OK, finding
// the notice by a fragment of its text; the notice must carry the exclamation icon.
std::function<void(HWND)> ChooseReinstallAndAgree()
{
    return [](HWND sheet) {
        Choose(IDC_TYPE_REINSTALL)(sheet);
        MessageBoxView notice = AnswerMessageBox(L"approximately 200 megabytes", IDOK);
        EXPECT_TRUE(notice.window);
        EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), notice.icon);
    };
}

// Reads the warning into `warning`, confirms; the wizard then offers `then` (Finish or Next),
// which the user presses.
std::function<void(HWND)> ConfirmThen(DWORD buttonsAfter, int then, std::wstring* warning)
{
    // Captures by value, so the `warning` pointer is copied and must outlive the action; the
    // warning is read before Confirm is pressed, and only then does the wizard offer
    // `buttonsAfter`.
    return [=](HWND sheet) {
        *warning = ControlText(sheet, IDC_CONFIRM_WARNING);
        ASSERT_TRUE(PressButton(sheet, IDC_CONFIRM_BUTTON));
        ASSERT_TRUE(ShowsButtons(sheet, buttonsAfter));
        ASSERT_TRUE(PressButton(sheet, then));
    };
}

// A failed press ends only this action, because ASSERT in a void lambda returns from that lambda.
std::function<void(HWND)> Press(int button)
{
    return [button](HWND sheet) { ASSERT_TRUE(PressButton(sheet, button)); };
}

// A confirmation warning as the page shows it: the string named by `id` with the name of the
// button it tells the user to press, e.g. L"Next" when a diskette page still follows.
std::wstring Warning(UINT id, const wchar_t* button) { return Format(ResourceString(id), button); }

// Checks a whole path: the title and buttons of each page, and then the wizard's modal result.
class WizardFlow : public WizardTest {
protected:
    // Walks `steps` from the first page; each page's title and buttons are checked before its action.
    void Walk(const std::vector<Step>& steps, const char* screenshotPrefix, INT_PTR expectedResult,
              const std::function<CWizardPage&(CWizardInstall&)>& first = nullptr)
    {
        // Captures `steps` by reference; this is safe because Walk does not return until the
        // wizard has closed and the user thread is done.
        auto user = [&](HWND sheet) {
            for (size_t i = 0; i < steps.size(); ++i) {
                // Failures are tagged with the zero-based step index.
                SCOPED_TRACE(i);
                // On failure, prints the title actually shown beside the one expected.
                ASSERT_TRUE(ShowsTitle(sheet, steps[i].title)) << "shows " << testing::PrintToString(WindowText(sheet));
                ASSERT_TRUE(ShowsButtons(sheet, steps[i].buttons)) << "shows " << ShownButtons(sheet);
                // Screenshots are numbered from one: the second step of prefix "flow_builder" is
                // saved as flow_builder_2.
                if (screenshotPrefix)
                    SaveScreenshotWhenPainted(sheet, Format(L"%s_%u", screenshotPrefix, unsigned(i + 1)));
                steps[i].act(sheet);
            }
        };
        // The wizard is found by the first step's title, so `steps` must not be empty; a `first`
        // page starts the wizard mid-path instead of on the install-type page.
        INT_PTR result = first ? RunWizardFrom(first, user, steps[0].title) : RunWizard(user, steps[0].title);
        EXPECT_EQ(expectedResult, result);
    }
};

// Each way a system install can end: for each case, the pages and buttons, the chosen type, the
// warning text, the help context and the CD start.
TEST_F(WizardFlow, SystemInstallPathsTitlesAndButtons)
{
    // Page titles are formatted once from the resources with the base title.
    const std::wstring restore = TitleOf(IDS_TITLE_RESTORE_DEFAULT), reinstall = TitleOf(IDS_TITLE_REINSTALL_OS),
                       builder = TitleOf(IDS_TITLE_CONFIG_BUILDER);
    // Written only by ConfirmThen; the builder case never confirms, so it stays empty and matches
    // that case's L"".
    std::wstring warning;
    struct Case {
        const char* name;
        int osType;
        bool bootFromCD;
        std::function<CWizardPage&(CWizardInstall&)> first;
        std::vector<Step> steps;
        int installType;
        std::wstring warning;
        UINT help;  // the confirmation page's help context
    } cases[] = {
        {"restore, always from the CD", OSWinXP, false, nullptr,
         {{kBaseTitle, PSWIZB_NEXT, Choose(IDC_TYPE_RESTORE)},
          {restore, PSWIZB_BACK | PSWIZB_DISABLEDFINISH, ConfirmThen(PSWIZB_BACK | PSWIZB_FINISH, ID_WIZFINISH, &warning)}},
         InstallRestore, Warning(IDS_CONFIRM_RESTORE_WARNING, L"Finish"), 106},
        {"reinstall started from the CD", OSWin98, true, nullptr,
         {{kBaseTitle, PSWIZB_NEXT, ChooseReinstallAndAgree()},
          {reinstall, PSWIZB_BACK | PSWIZB_DISABLEDFINISH, ConfirmThen(PSWIZB_BACK | PSWIZB_FINISH, ID_WIZFINISH, &warning)}},
         InstallReinstall, Warning(IDS_CONFIRM_REINSTALL_WARNING, L"Finish"), 110},
        {"reinstall started from a diskette", OSWinME, false, nullptr,
         {{kBaseTitle, PSWIZB_NEXT, ChooseReinstallAndAgree()},
          {reinstall, PSWIZB_BACK, ConfirmThen(PSWIZB_BACK | PSWIZB_NEXT, ID_WIZNEXT, &warning)},
          {reinstall, PSWIZB_BACK | PSWIZB_FINISH, Press(ID_WIZFINISH)}},
         InstallReinstall, Warning(IDS_CONFIRM_REINSTALL_WARNING, L"Next"), 111},
        {"builder after the item choice: partitions, then the diskette", OSWinXP, true,
         [](CWizardInstall& w) -> CWizardPage& { return w.m_pageSelectPartitions; },
         {{builder, PSWIZB_BACK | PSWIZB_NEXT, Press(ID_WIZNEXT)}, {builder, PSWIZB_BACK | PSWIZB_FINISH, Press(ID_WIZFINISH)}},
         InstallBuilder, L"", 0},
    };
    // All cases share one application object, so every flag the wizard reads is set again before
    // each run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_nOSType = c.osType;
        app.m_bBootFromCD = c.bootFromCD;
        app.m_nInstallType = c.first ? c.installType : InstallApps;
        warning.clear();
        // Only the builder path is screenshotted.
        Walk(c.steps, c.first ? "flow_builder" : nullptr, ID_WIZFINISH, c.first);
        EXPECT_EQ(c.installType, app.m_nInstallType);
        EXPECT_EQ(c.warning, warning);
        // The builder case never reaches the confirmation page, so its help context stays 0.
        EXPECT_EQ(c.help, wizard->m_pageConfirm.m_nHelpContext);
        // The restore starts from the CD without changing what the applicability rule decided.
        EXPECT_EQ(c.bootFromCD, app.m_bBootFromCD);
        // The restore starts from the CD even with bootFromCD false; the diskette reinstall
        // (false, not a restore) does not.
        EXPECT_EQ(c.installType == InstallRestore || c.bootFromCD, app.StartsFromCD());
        // Pages are appended as the user moves on, so the diskette reinstall ends with 3 pages and
        // the restore with 2.
        EXPECT_EQ(static_cast<int>(c.steps.size()), wizard->GetPageCount()) << "the page list is the path taken";
    }
}

// Calls FollowingPage directly on a wizard without windows and checks the page each type leads to,
// the flag it sets and the message boxes it raises.
TEST_F(WizardFlow, EachTypeAppendsItsNextPage)
{
    struct Case {
        const char* name;
        int type;
        bool autoApps;
        int osType;
        std::vector<int> answers;
        std::function<CWizardPage*(CWizardInstall&)> expected;
        bool manualInWizard;
        std::vector<UINT> messages;
    };
    // Turns a pointer to a page member into a function that returns that page's address in
    // whichever wizard it is given, because each case builds its own wizard.
    auto page = [](auto member) { return [member](CWizardInstall& w) -> CWizardPage* { return &(w.*member); }; };
    // A null result means the wizard stays on the type page.
    auto none = [](CWizardInstall&) -> CWizardPage* { return nullptr; };
    const Case cases[] = {
        {"automatic install offered: automatic or manual", InstallApps, true, OSWinXP, {},
         page(&CWizardInstall::m_pageSelectAppsType), false, {}},
        {"manual install only: the item choice", InstallApps, false, OSWinXP, {},
         page(&CWizardInstall::m_pageSelectApps), true, {}},
        {"restore: the confirmation", InstallRestore, true, OSWinXP, {}, page(&CWizardInstall::m_pageConfirm),
         false, {}},
        {"builder: the item choice", InstallBuilder, true, OSWinXP, {}, page(&CWizardInstall::m_pageSelectApps),
         false, {}},
        {"reinstall over XP is refused", InstallReinstall, true, OSWinXP, {}, none, false,
         {IDS_REINSTALL_WRONG_OS}},
        {"reinstall over 98: the confirmation", InstallReinstall, true, OSWin98, {IDOK},
         page(&CWizardInstall::m_pageConfirm), false, {IDS_REINSTALL_DISK_SPACE_NOTICE}},
        {"reinstall over Me, notice cancelled", InstallReinstall, true, OSWinME, {IDCANCEL}, none, false,
         {IDS_REINSTALL_DISK_SPACE_NOTICE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, because the application object is shared.
        app.m_bAutoAppsEnabled = c.autoApps;
        app.m_nOSType = c.osType;
        app.m_bAppsInstalledInWizard = false;
        // The application object is passed for each of the wizard's three constructor roles.
        CWizardInstall sheet(app, app, app);
        // Answers message boxes in the order of `c.answers`; for the Me case, IDCANCEL on the
        // notice makes FollowingPage return null.
        ScriptedMessageBox boxes(c.answers);
        // Pages are compared by address, so the wizard must return its own member pages.
        EXPECT_EQ(c.expected(sheet), sheet.m_pageSelectType.FollowingPage(c.type));
        EXPECT_EQ(c.manualInWizard, app.m_bAppsInstalledInWizard);
        // Keeps only the shown texts that match an expected message, in the order they were shown,
        // so that both order and identity are checked.
        std::vector<UINT> shown;
        for (const ShownMessage& m : boxes.shown())
            for (UINT id : c.messages)
                if (m.text == ResourceString(id))
                    shown.push_back(id);
        EXPECT_EQ(c.messages, shown);
        // No other boxes may have been shown beyond the expected ones.
        EXPECT_EQ(c.messages.size(), boxes.shown().size());
    }
}

// The refusal on a system the reinstall does not serve: the message, then the wizard still on its
// first page.
TEST_F(WizardFlow, WrongSystemForTheReinstallStaysOnTheFirstPage)
{
    // On OSWinXP the reinstall choice is refused, as in the EachTypeAppendsItsNextPage case.
    app.m_nOSType = OSWinXP;
    INT_PTR result = RunWizard([](HWND sheet) {
        Choose(IDC_TYPE_REINSTALL)(sheet);
        // Found by a prefix of its text, then checked against the whole resource string, the
        // caption and the hand icon.
        MessageBoxView refusal = WaitForMessageBox(L"Cannot proceed! You are running an operating system");
        ASSERT_TRUE(refusal.window);
        EXPECT_EQ(ResourceString(IDS_REINSTALL_WRONG_OS), refusal.text);
        EXPECT_EQ(L"Corvane Application and Driver Installer", refusal.caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), refusal.icon);
        EXPECT_TRUE(SaveScreenshotWhenPainted(refusal.window, L"message_reinstall_wrong_os"));
        ASSERT_TRUE(AnswerMessageBox(L"Cannot proceed! You are running", IDOK).window);
        // The wizard must still be open 500 ms after the refusal has been answered.
        EXPECT_FALSE(WaitForWindowGone(sheet, 500));
        // The install-type page is still shown.
        EXPECT_TRUE(ControlVisible(sheet, IDC_TYPE_APPS));
        EXPECT_EQ(kBaseTitle, WindowText(sheet));
        EXPECT_TRUE(PressButton(sheet, IDCANCEL));
    });
    // The type the user chose is kept even though no page was appended, leaving a single page.
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(InstallReinstall, app.m_nInstallType);
    EXPECT_EQ(1, wizard->GetPageCount());
}

// Back removes the pages after the type page; choosing again appends the new type's own pages.
TEST_F(WizardFlow, BackForgetsThePathAndAnotherTypeTakesItsOwn)
{
    // Not started from the CD, so the reinstall needs Next to reach its diskette page, while the
    // restore would still finish from its confirmation.
    app.m_nOSType = OSWin98;
    app.m_bBootFromCD = false;
    INT_PTR result = RunWizard([](HWND sheet) {
        Choose(IDC_TYPE_RESTORE)(sheet);
        ASSERT_TRUE(ShowsTitle(sheet, TitleOf(IDS_TITLE_RESTORE_DEFAULT)));
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"page_confirm_restore"));
        // Back drops the restore's confirmation page.
        ASSERT_TRUE(PressButton(sheet, ID_WIZBACK));
        ASSERT_TRUE(ShowsTitle(sheet, kBaseTitle));
        ASSERT_TRUE(ShowsButtons(sheet, PSWIZB_NEXT));
        ChooseReinstallAndAgree()(sheet);
        ASSERT_TRUE(ShowsTitle(sheet, TitleOf(IDS_TITLE_REINSTALL_OS)));
        // The restore's CD start is its own: the reinstall goes on to its diskette with Next.
        ASSERT_TRUE(ShowsButtons(sheet, PSWIZB_BACK));
        // The warning names Next rather than the restore's Finish.
        EXPECT_EQ(Warning(IDS_CONFIRM_REINSTALL_WARNING, L"Next"), ControlText(sheet, IDC_CONFIRM_WARNING));
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"page_confirm_reinstall"));
        // Cancel on the confirmation page asks the exit question, and OK ends the wizard.
        ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        ASSERT_TRUE(AnswerMessageBox(kExitQuestion, IDOK).window);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(InstallReinstall, app.m_nInstallType);
    // Only the type page and the reinstall's confirmation remain, with the confirmation at index
    // 1.
    ASSERT_EQ(2, wizard->GetPageCount());
    EXPECT_EQ(1, wizard->GetPageIndex(&wizard->m_pageConfirm));
}

// Only some pages ask before Cancel closes the wizard; here the partitions and confirmation pages
// ask, and the type and diskette pages do not.
TEST_F(WizardFlow, CancelAsksOnlyWhereThePageSaysSo)
{
    auto partitions = [](CWizardInstall& w) -> CWizardPage& { return w.m_pageSelectPartitions; };
    auto diskette = [](CWizardInstall& w) -> CWizardPage& { return w.m_pageDiskette; };
    auto confirm = [](CWizardInstall& w) -> CWizardPage& { return w.m_pageConfirm; };
    // Set before any case, so the confirmation and diskette pages carry the restore title.
    app.m_nInstallType = InstallRestore;
    struct Case {
        const char* name;
        std::function<CWizardPage&(CWizardInstall&)> first;
        std::wstring title;
        bool asks;
    } cases[] = {
        {"install type", nullptr, kBaseTitle, false},
        {"partitions", partitions, TitleOf(IDS_TITLE_CONFIG_BUILDER), true},
        {"system-install confirmation", confirm, TitleOf(IDS_TITLE_RESTORE_DEFAULT), true},
        {"diskette", diskette, TitleOf(IDS_TITLE_RESTORE_DEFAULT), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = [&](HWND sheet) {
            ASSERT_TRUE(ShowsTitle(sheet, c.title));
            ASSERT_TRUE(PressButton(sheet, IDCANCEL));
            // The pages that do not ask must show no question for 1000 ms; the wizard then ends on
            // its own with IDCANCEL.
            if (!c.asks) {
                EXPECT_FALSE(WaitForMessageBox(kExitQuestion, 1000).window);
                return;
            }
            // Answering Cancel to the question keeps the wizard open; the second Cancel, answered
            // with OK, then ends it.
            MessageBoxView question = AnswerMessageBox(kExitQuestion, IDCANCEL);
            ASSERT_TRUE(question.window);
            EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION), question.icon);
            EXPECT_FALSE(WaitForWindowGone(sheet, 500)) << "Cancel on the question keeps the wizard";
            ASSERT_TRUE(PressButton(sheet, IDCANCEL));
            ASSERT_TRUE(AnswerMessageBox(kExitQuestion, IDOK).window);
        };
        INT_PTR result = c.first ? RunWizardFrom(c.first, user, c.title) : RunWizard(user, c.title);
        EXPECT_EQ(IDCANCEL, result);
    }
}

// The base and page titles, with a known model and with an empty one.
TEST_F(WizardFlow, TitlesCarryTheModelOnlyWhenItIsKnown)
{
    app.m_bBootFromCD = true;
    struct Case {
        const wchar_t* model;
        std::wstring base, restore;
    } cases[] = {
        {L"Corvane X100", kBaseTitle, TitleOf(IDS_TITLE_RESTORE_DEFAULT)},
        {L"", L"Corvane Application and Driver Installer",
         L"Corvane Application and Driver Installer - Restore Default System Install"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.model)));
        // Set before the run, because the wizard builds its titles from the model when it is
        // created.
        app.m_strModel = c.model;
        // The first window is found by the case's own base title, which differs between the two
        // cases.
        INT_PTR result = RunWizard(
            [&](HWND sheet) {
                Choose(IDC_TYPE_RESTORE)(sheet);
                EXPECT_TRUE(ShowsTitle(sheet, c.restore));
                ASSERT_TRUE(PressButton(sheet, IDCANCEL));
                ASSERT_TRUE(AnswerMessageBox(kExitQuestion, IDOK).window);
            },
            c.base);
        EXPECT_EQ(IDCANCEL, result);
        // The title the wizard kept must match the one it showed.
        EXPECT_EQ(c.base, wizard->BaseTitle());
    }
}

} // namespace
