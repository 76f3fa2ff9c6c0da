/*
 * The wizard's first page. It indexes the four install-type radios in install-type order. Mode
 * flags first overwrite the offer's enable flags; the radios are then enabled to match, an
 * introduction and description are chosen, and the first enabled type is checked. A radio click
 * updates the description. Next records the type and asks FollowingPage for the next page. For a
 * reinstall, FollowingPage also checks the machine's system and the free space on its drives,
 * telling the user when it stays.
 */
#include "ui/page_select_type.h"

#include "catalogue/mode_flags.h"
#include "framework/prompt.h"
#include "platform/os_version.h"
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "ui/about_dialog.h"
#include "ui/wizard_install.h"

namespace {

// Minimum free bytes a fixed drive needs for the reinstall to go ahead.
const ULONGLONG kReinstallBytes = 200000000;

// The radios in install-type order.
const int kTypeRadios[] = {IDC_TYPE_APPS, IDC_TYPE_RESTORE, IDC_TYPE_BUILDER, IDC_TYPE_REINSTALL};

// Returns -1 for any id that is not a type radio, such as the About button.
int TypeOfRadio(int id)
{
    for (int type = 0; type < 4; ++type)
        if (kTypeRadios[type] == id)
            return type;
    return -1;
}

bool SystemInstallMode() { return Modes().CBCDMode || Modes().CTOMode; }

struct TypeTexts {
    UINT caption;
    UINT description;
};

TypeTexts TextsOf(int type)
{
    switch (type) {
    case InstallApps: return {IDS_TYPE_APPS, Modes().DriveCMode ? UINT(IDS_DESC_APPS_DRIVE_C) : UINT(IDS_DESC_APPS)};
    case InstallRestore: return {IDS_TYPE_RESTORE, IDS_DESC_RESTORE};
    case InstallBuilder:
        return {IDS_TYPE_BUILDER, SystemInstallMode() ? UINT(IDS_DESC_BUILDER_CTO_CBCD) : UINT(IDS_DESC_BUILDER)};
    // The default covers the reinstall type and any other value.
    default: return {IDS_TYPE_REINSTALL, IDS_DESC_REINSTALL};
    }
}

// Windows 98 and Me are the systems this option can update.
bool CanReinstallOver(int osType) { return osType == OSWin98 || osType == OSWinME; }

} // namespace

// The description starts as the applications text before the dialog exists.
CPageSelectType::CPageSelectType(const StartRecord& start, const MachineRecord& machine, OfferRecord& offer)
    : CWizardPage(IDD_PAGE_SELECT_TYPE),
      m_strDescription(ResourceString(IDS_DESC_APPS)),
      m_start(start),
      m_machine(machine),
      m_offer(offer)
{
    EnableContextHelp();
}

bool CPageSelectType::OnInitDialog()
{
    m_introduction.Subclass(GetItem(IDC_TYPE_INTRODUCTION));
    m_introduction.SetFont(120, L"Arial");
    // The overrides run before the radios are enabled, so the radios reflect the overridden flags.
    ApplyModeOverrides();
    GetItem(IDC_TYPE_APPS).Enable(m_offer.m_bAppsEnabled);
    GetItem(IDC_TYPE_RESTORE).Enable(m_offer.m_bRestoreEnabled);
    GetItem(IDC_TYPE_BUILDER).Enable(m_offer.m_bBuilderEnabled);
    GetItem(IDC_TYPE_REINSTALL).Enable(m_offer.m_bReinstallEnabled);
    ShowIntroduction();

    bool apps = m_offer.m_bAppsEnabled, restore = m_offer.m_bRestoreEnabled;
    // With apps and restore both disabled, the builder is described. With a declared OS set and
    // apps disabled, restore is described. Otherwise apps is described.
    int described = !apps && !restore                     ? InstallBuilder
                    : m_machine.m_bOSSetDeclared && !apps ? InstallRestore
                                                          : InstallApps;
    ShowDescription(described);
    CheckFirstEnabledType();
    return true;
}

void CPageSelectType::ApplyModeOverrides()
{
    // System install modes force apps and builder on and remove restore; the reinstall flag is
    // left as it was.
    if (SystemInstallMode()) {
        m_offer.m_bAppsEnabled = true;
        m_offer.m_bRestoreEnabled = false;
        GetItem(IDC_TYPE_RESTORE).Show(SW_HIDE);
        m_offer.m_bBuilderEnabled = true;
    }
    // Runs after the system-mode check, so drive C mode wins: with CTO and drive C both set, only
    // apps remains enabled.
    if (Modes().DriveCMode) {
        m_offer.m_bAppsEnabled = true;
        m_offer.m_bRestoreEnabled = false;
        GetItem(IDC_TYPE_RESTORE).Show(SW_HIDE);
        m_offer.m_bBuilderEnabled = false;
        GetItem(IDC_TYPE_BUILDER).Show(SW_HIDE);
        m_offer.m_bReinstallEnabled = false;
        GetItem(IDC_TYPE_REINSTALL).Show(SW_HIDE);
    }
}

void CPageSelectType::ShowIntroduction()
{
    bool builder = m_offer.m_bBuilderEnabled, reinstall = m_offer.m_bReinstallEnabled;
    CWindow builderRadio = GetItem(IDC_TYPE_BUILDER), reinstallRadio = GetItem(IDC_TYPE_REINSTALL);
    UINT introduction = IDS_INTRO_CD_TWO_WAYS;
    if (builder && reinstall) {
        introduction = IDS_INTRO_FOUR_WAYS;
        builderRadio.Show();
        reinstallRadio.Show();
    } else if (builder) {
        introduction = SystemInstallMode() ? IDS_INTRO_TWO_WAYS_BUILDER : IDS_INTRO_CD_THREE_WAYS;
        reinstallRadio.Show(SW_HIDE);
        builderRadio.Show();
    } else if (reinstall) {
        introduction = IDS_INTRO_THREE_WAYS_REINSTALL;
        // The reinstall takes the Configuration Builder's place, so no gap shows.
        reinstallRadio.Move(builderRadio.GetRectInParent());
        builderRadio.Show(SW_HIDE);
        reinstallRadio.Show();
    } else if (m_offer.m_bAppsEnabled && Modes().DriveCMode) {
        introduction = IDS_INTRO_DRIVE_C;
    } else {
        builderRadio.Show(SW_HIDE);
        reinstallRadio.Show(SW_HIDE);
    }
    m_introduction.SetText(ResourceString(introduction));
}

void CPageSelectType::CheckFirstEnabledType()
{
    const bool enabled[] = {m_offer.m_bAppsEnabled, m_offer.m_bRestoreEnabled, m_offer.m_bBuilderEnabled,
                            m_offer.m_bReinstallEnabled};
    // Clears every radio first so at most one ends up checked.
    for (int radio : kTypeRadios)
        CheckItem(radio, false);
    // If no type is enabled, nothing is checked and m_nSelection keeps its value, so Next stays on
    // the page.
    for (int type = 0; type < 4; ++type) {
        if (enabled[type]) {
            CheckItem(kTypeRadios[type]);
            m_nSelection = type;
            return;
        }
    }
}

void CPageSelectType::ShowDescription(int type)
{
    TypeTexts texts = TextsOf(type);
    m_strDescription = ResourceString(texts.description);
    SetItemText(IDC_TYPE_DESCRIPTION_BOX, ResourceString(texts.caption));
    SetItemText(IDC_TYPE_DESCRIPTION, m_strDescription);
}

int CPageSelectType::CheckedType() const
{
    for (int type = 0; type < 4; ++type)
        if (IsItemChecked(kTypeRadios[type]))
            return type;
    return -1;
}

bool CPageSelectType::OnSetActive()
{
    ActivateWizardPage(m_pWizard->BaseTitle(), PSWIZB_NEXT);
    return true;
}

bool CPageSelectType::OnButtonClicked(int id)
{
    if (id == IDC_TYPE_ABOUT) {
        CDlgAbout about(AboutFactsOf(m_start, m_machine, m_offer));
        about.DoModal(m_pWizard->GetHandle());
        return true;
    }
    // Clicks that are not type radios go to the base class.
    int type = TypeOfRadio(id);
    if (type < 0)
        return CWizardPage::OnButtonClicked(id);
    // The selection follows the radios' actual state and is kept when none is checked; the
    // description follows the clicked radio.
    int checked = CheckedType();
    if (checked >= 0)
        m_nSelection = checked;
    ShowDescription(type);
    return true;
}

LRESULT CPageSelectType::OnWizardNext()
{
    // Nothing checked: nothing was offered, so there is nowhere to go.
    int checked = CheckedType();
    if (checked < 0)
        return -1;
    m_nSelection = checked;
    CWizardPage* next = FollowingPage(m_nSelection);
    // The type is recorded even when FollowingPage returns null and the wizard stays.
    m_offer.m_nInstallType = m_nSelection;
    if (!next)
        return -1;
    AppendPage(*next);
    return 0;
}

CWizardPage* CPageSelectType::FollowingPage(int type)
{
    CWizardInstall& wizard = *m_pWizard;
    switch (type) {
    case InstallApps:
        // With the automatic install available, the user chooses between automatic and manual on
        // the next page; otherwise the manual install is forced.
        if (m_offer.m_bAutoAppsEnabled)
            return &wizard.m_pageSelectAppsType;
        m_offer.m_bAppsInstalledInWizard = true;
        return &wizard.m_pageSelectApps;
    case InstallRestore: return &wizard.m_pageConfirm;
    case InstallBuilder: return &wizard.m_pageSelectApps;
    case InstallReinstall:
        if (!CanReinstallOver(m_machine.m_nOSType)) {
            PromptString(MB_OK | MB_ICONSTOP, IDS_REINSTALL_WRONG_OS);
            return nullptr;
        }
        // Both checks may prompt the user. A null result keeps the wizard on this page.
        return CheckReinstallFreeSpace(QueryDriveSpaces()) ? &wizard.m_pageConfirm : nullptr;
    }
    return nullptr;
}

std::vector<DriveSpace> QueryDriveSpaces()
{
    std::vector<DriveSpace> drives;
    wchar_t roots[512] = {};
    // One slot stays free for the final terminator. A result of 0, or one as large as the buffer,
    // means failure or truncation, and gives an empty list.
    DWORD length = GetLogicalDriveStringsW(ARRAYSIZE(roots) - 1, roots);
    if (length == 0 || length >= ARRAYSIZE(roots))
        return drives;
    // Walks the double-null-terminated list, one root string at a time.
    for (const wchar_t* root = roots; *root; root += wcslen(root) + 1) {
        DriveSpace drive;
        // Rebuilds the root from its drive letter.
        drive.root = Format(L"%c:\\", *root);
        drive.type = GetDriveTypeW(drive.root.c_str());
        ULARGE_INTEGER available, total, free;
        // Only fixed drives are queried. The value kept is all free bytes of the volume, not the
        // caller's quota.
        if (drive.type == DRIVE_FIXED && GetDiskFreeSpaceExW(drive.root.c_str(), &available, &total, &free)) {
            drive.queried = true;
            drive.freeBytes = free.QuadPart;
        }
        drives.push_back(drive);
    }
    return drives;
}

bool CheckReinstallFreeSpace(const std::vector<DriveSpace>& drives)
{
    for (const DriveSpace& drive : drives) {
        // For example, a fixed C: with 150,000,000 free bytes is skipped, and a fixed D: with
        // 300,000,000 free bytes triggers the prompt.
        if (drive.type != DRIVE_FIXED || !drive.queried || drive.freeBytes < kReinstallBytes)
            continue;
        // Only the first drive with room asks; Cancel returns false without trying later drives.
        return PromptString(MB_OKCANCEL | MB_ICONWARNING, IDS_REINSTALL_DISK_SPACE_NOTICE) == IDOK;
    }
    // Reached when no fixed drive was queried with enough room, including when the list is empty.
    PromptString(MB_OK | MB_ICONSTOP, IDS_REINSTALL_NO_DISK_SPACE);
    return false;
}
