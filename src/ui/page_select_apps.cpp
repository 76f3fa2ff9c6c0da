/*
 * Lets the user choose catalogue items from the current list. For the automatic install and the
 * configuration builder, each row carries a check-state image governed by the rules in m_checks.
 * For the manual install there are no check boxes, and the Install button runs one item. The
 * selected row drives the version pane and the requirements list. User check changes arrive as
 * LVN_ITEMCHANGED, go through the rules, and their results are drawn with m_bDrawingRows set so
 * they do not come back as new clicks. StoreChecks copies the marks into the catalogue on Back,
 * Next, Finish and INI writing.
 */
#include "ui/page_select_apps.h"

#include "engine/startup_shortcut.h"
#include "catalogue/mode_flags.h"
#include "engine/install_queue.h"
#include "engine/process_runner.h"
#include "framework/prompt.h"
#include "records/offer_record.h"
#include "records/start_record.h"
#include "resources/select_ids.h"
#include "resources/string_ids.h"
#include "scripts/catalogue_writer.h"
#include "ui/wizard_install.h"

#include <algorithm>

namespace {

constexpr UINT kHelpBuilder = 154;
constexpr UINT kHelpAutomaticInstall = 102;
constexpr UINT kHelpManualInstall = 153;

// Room beside the text at 96 dots per inch (the state image and margins); scaled with the screen.
constexpr int kCheckBoxExtraWidth = 26;
constexpr int kPlainExtraWidth = 10;
// Used for both lists: check boxes need room for the state image, plain rows only for margins.
int ExtraWidth(bool checkBoxes) { return ScaleToScreen(checkBoxes ? kCheckBoxExtraWidth : kPlainExtraWidth); }
constexpr int kVersionMargin = 5;
// A required item's entry in the requirements list shows a check mark when it is checked.
constexpr int kRequirementBlank = 1;
constexpr int kRequirementChecked = 2;

// A list item keeps its state-image index in bits 12 to 15, so a state of 0x2000 gives 2.
int StateImageOf(UINT state) { return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12); }

// Maps a rule mark to the check list's image index; Unchecked falls through to kUnchecked.
int StateImageOf(CheckMark mark)
{
    switch (mark) {
    case CheckMark::Checked:
        return CCheckListCtrl::kChecked;
    case CheckMark::GreyUnchecked:
        return CCheckListCtrl::kGreyUnchecked;
    case CheckMark::GreyChecked:
        return CCheckListCtrl::kGreyChecked;
    case CheckMark::Unchecked:
        break;
    }
    return CCheckListCtrl::kUnchecked;
}

} // namespace

CPageSelectApps::CPageSelectApps(const StartRecord& start, const MachineRecord& machine, OfferRecord& offer)
    : CWizardPage(IDD_SELECT_APPS), m_start(start), m_machine(machine), m_offer(offer)
{
    EnableContextHelp();
}

// The manual and the automatic install differ only in whether applications are installed from
// within the wizard.
bool CPageSelectApps::IsManualInstall() const
{
    return m_offer.m_nInstallType == InstallApps && m_offer.m_bAppsInstalledInWizard;
}

bool CPageSelectApps::IsAutomaticInstall() const
{
    return m_offer.m_nInstallType == InstallApps && !m_offer.m_bAppsInstalledInWizard;
}

bool CPageSelectApps::IsBuilder() const { return m_offer.m_nInstallType == InstallBuilder; }

bool CPageSelectApps::IsWinPECustom() const { return Catalogue().WINPE && m_start.m_bCustom; }

CInstallObjectArray& CPageSelectApps::Catalogue() const { return m_offer.m_catalogue; }

// Rows were inserted in the order of Current(), so a row number indexes it directly. at() throws
// std::out_of_range for a row past its end.
unsigned CPageSelectApps::ItemIndexOfRow(int row) const { return Catalogue().Current().at(static_cast<size_t>(row)); }

const CInstallObject& CPageSelectApps::ItemOfRow(int row) const { return Catalogue().GetAt(ItemIndexOfRow(row)); }

// Gives −1 when no row is selected or focused, the one that exists when only one does, and
// otherwise the lower of the two: selected 4 and focused 2 give 2.
int CPageSelectApps::FirstSelectedOrFocusedRow() const
{
    int selected = m_listItems.GetNextRow(-1, LVNI_SELECTED);
    int focused = m_listItems.GetNextRow(-1, LVNI_FOCUSED);
    if (selected < 0 || focused < 0)
        return std::max(selected, focused);
    return std::min(selected, focused);
}

// The manual install can always finish. The other kinds need at least one checked item, and a
// WinPE custom build finishes here instead of going on.
DWORD CPageSelectApps::WizardButtons() const
{
    if (IsManualInstall())
        return PSWIZB_BACK | PSWIZB_FINISH;
    if (m_checks.CheckedCount() < 1)
        return PSWIZB_BACK;
    return IsWinPECustom() ? PSWIZB_BACK | PSWIZB_FINISH : PSWIZB_BACK | PSWIZB_NEXT;
}

// The Next caption is saved before OnSetActive may replace it. m_bCheckBoxes and CurrentList are
// set before the buttons, the lists and the rows are prepared, because all of these read them.
bool CPageSelectApps::OnInitDialog()
{
    m_strSavedNextCaption = m_pWizard->GetItemText(ID_WIZNEXT);
    m_nLevelThreshold = InstallStartLevel(Catalogue());
    m_bCheckBoxes = !IsManualInstall();
    Catalogue().CurrentList = IsBuilder() ? ListKind::Visible : ListKind::Manual;

    ShowModeButtons();
    m_strHeading = ResourceString(m_bCheckBoxes ? IDS_CHOOSE_ITEMS : IDS_CHOOSE_ITEM_TO_INSTALL);
    SetItemText(IDC_ITEM_HEADING, m_strHeading);
    m_listItems.Subclass(GetItem(IDC_ITEM_LIST));
    m_listItems.SetCheckBoxMode(m_bCheckBoxes);
    m_listItems.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    PrepareVersionPane();
    if (m_bCheckBoxes) {
        LoadRowPictures(m_stateImages, IDB_CHECK_STATES);
        m_listItems.SetImageList(m_stateImages.GetHandle(), LVSIL_STATE);
    }
    PrepareRequirementsList();
    FillRows();
    // Selecting the first row shows its version and requirements.
    m_listItems.SelectRow(0);
    m_listItems.SetGreyMessages(IDS_ITEM_NOT_SELECTABLE, IDS_ITEM_FACTORY_INSTALLED);
    return true;
}

// A hidden button is also disabled, so its keyboard accelerator cannot fire it.
void CPageSelectApps::ShowModeButtons()
{
    auto show = [this](int id, bool visible) {
        CWindow button = GetItem(id);
        button.Show(visible ? SW_SHOW : SW_HIDE);
        button.Enable(visible);
    };
    show(IDC_DEFAULT_CONFIGURATION, m_bCheckBoxes);
    show(IDC_INSTALL_ITEM, !m_bCheckBoxes);
    show(IDC_MINIMUM_CONFIGURATION, IsBuilder());
    show(IDC_CLEAR_CHECKS, m_bCheckBoxes && m_offer.m_nInstallType == InstallApps);
    show(IDC_WRITE_INI_FILE, Modes().CTOMode && IsBuilder());
}

// The tab stop is in dialog units, as EM_SETTABSTOPS expects. The number of lines that fit is the
// format rectangle's height divided by the font's line height, for example 60 / 13 = 4. It is 0
// when the metrics report no height.
void CPageSelectApps::PrepareVersionPane()
{
    m_editVersion = GetItem(IDC_VERSION_TEXT);
    m_editVersion.SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(kVersionMargin, kVersionMargin));
    int tabStop = 16;
    m_editVersion.SendMessage(EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
    RECT format = {};
    m_editVersion.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HDC dc = GetDC(m_editVersion);
    HGDIOBJ previous = SelectObject(dc, m_editVersion.GetFont());
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(m_editVersion, dc);
    m_nVersionLinesThatFit = metrics.tmHeight > 0 ? (format.bottom - format.top) / metrics.tmHeight : 0;
}

// The rules are built over the same rows that are inserted, so a row number means the same item to
// both. Each row's width allows for the title, the version and one pixel.
void CPageSelectApps::FillRows()
{
    const IndexList& rows = Catalogue().Current();
    m_checks = ItemChoiceRules(Catalogue(), rows,
                               IsBuilder() ? ItemChoiceKind::ConfigurationBuilder : ItemChoiceKind::AutomaticInstall,
                               m_nLevelThreshold);
    int widest = 0;
    for (unsigned itemIndex : rows) {
        const CInstallObject& item = Catalogue().GetAt(itemIndex);
        widest = std::max(widest, m_listItems.GetStringWidth(item.Title) + m_listItems.GetStringWidth(item.Version) + 1);
    }
    m_listItems.InsertColumn(0, L"", widest + ExtraWidth(m_bCheckBoxes));

    // The flag makes OnItemChanged ignore the initial images, so that they are not taken as user
    // checks.
    m_bDrawingRows = true;
    for (size_t row = 0; row < rows.size(); ++row) {
        const CInstallObject& item = Catalogue().GetAt(rows[row]);
        int image = m_bCheckBoxes ? StateImageOf(m_checks.MarkOf(static_cast<int>(row))) : 0;
        m_listItems.InsertRow(static_cast<int>(row), item.Title, rows[row], image);
    }
    m_bDrawingRows = false;
}

// Requirement entries get check images only when the main list has check boxes.
void CPageSelectApps::PrepareRequirementsList()
{
    m_listRequirements.Attach(GetItem(IDC_REQUIREMENTS_LIST));
    // A list shows no text of its own: its label's, as its text, names it for a screen reader.
    m_listRequirements.SetText(PrecedingLabel(m_listRequirements.GetHandle()));
    ShowInMenuColours(m_listRequirements);
    if (m_bCheckBoxes)
        ShowRequirementMarks(m_listRequirements, m_requirementImages);
    m_listRequirements.InsertColumn(0, L"", ExtraWidth(false));
}

void CPageSelectApps::OnSysColorChange()
{
    // A list view keeps the window colours it was made with.
    m_listItems.SetBkColor(GetSysColor(COLOR_WINDOW));
    m_listItems.SetTextBkColor(GetSysColor(COLOR_WINDOW));
    m_listItems.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    InvalidateRect(m_listItems.GetHandle(), nullptr, TRUE);
    ShowInMenuColours(m_listRequirements);
    if (m_bCheckBoxes)
        ShowRequirementMarks(m_listRequirements, m_requirementImages);
    InvalidateRect(m_listRequirements.GetHandle(), nullptr, TRUE);
}

// Lists what the current row's item depends on, each as title and version. With check boxes, each
// entry shows the checked image or the blank image according to the rules. When no row is selected
// or focused, the list is left empty.
void CPageSelectApps::FillRequirements()
{
    m_listRequirements.DeleteAllRows();
    int current = FirstSelectedOrFocusedRow();
    if (current < 0)
        return;
    const IndexList& required = ItemOfRow(current).DependsOn;
    auto entryText = [this](unsigned itemIndex) {
        const CInstallObject& item = Catalogue().GetAt(itemIndex);
        return item.Title + L" " + item.Version;
    };
    // Wide enough for the whole entry, version included.
    int widest = 0;
    for (unsigned itemIndex : required)
        widest = std::max(widest, m_listRequirements.GetStringWidth(entryText(itemIndex)));
    m_listRequirements.SendMessage(LVM_SETCOLUMNWIDTH, 0,
                                   widest + ExtraWidth(m_bCheckBoxes));
    for (size_t entry = 0; entry < required.size(); ++entry) {
        int image = 0;
        if (m_bCheckBoxes)
            image = m_checks.IsItemChecked(required[entry]) ? kRequirementChecked : kRequirementBlank;
        m_listRequirements.InsertRow(static_cast<int>(entry), entryText(required[entry]), required[entry], image);
    }
    m_listRequirements.SetRowState(0, LVIS_FOCUSED, LVIS_FOCUSED);
}

// Rows out of range are ignored. The scroll bar appears once the version's line count reaches the
// number of lines that fit.
void CPageSelectApps::ShowRow(int row)
{
    if (row < 0 || row >= m_listItems.GetRowCount())
        return;
    m_editVersion.SetText(ItemOfRow(row).Version);
    int lines = static_cast<int>(m_editVersion.SendMessage(EM_GETLINECOUNT));
    ShowScrollBar(m_editVersion, SB_VERT, lines >= m_nVersionLinesThatFit);
    FillRequirements();
    SetItemText(IDC_ITEM_HEADING, m_strHeading);
}

// The manual install relabels Finish as Exit and hides Cancel; OnWizardBack puts both back.
bool CPageSelectApps::OnSetActive()
{
    std::wstring title;
    if (IsBuilder()) {
        title = m_pWizard->PageTitle(IDS_TITLE_CONFIG_BUILDER);
        m_nHelpContext = kHelpBuilder;
        // Here the item choice ends the wizard: the forward button says so.
        if (IsWinPECustom())
            m_pWizard->SetItemText(ID_WIZNEXT, ResourceString(IDS_BUTTON_FINISH));
    } else if (IsAutomaticInstall()) {
        title = m_pWizard->PageTitle(IDS_TITLE_AUTO_APPS_INSTALL);
        m_nHelpContext = kHelpAutomaticInstall;
    } else {
        title = Modes().DriveCMode ? m_pWizard->BaseTitle() : m_pWizard->PageTitle(IDS_TITLE_MANUAL_APPS_INSTALL);
        m_nHelpContext = kHelpManualInstall;
        m_pWizard->SetItemText(ID_WIZFINISH, ResourceString(IDS_BUTTON_EXIT));
        m_pWizard->GetItem(IDCANCEL).Show(SW_HIDE);
    }
    ActivateWizardPage(title, WizardButtons());
    return true;
}

// Checks are stored first, so going back keeps them in the catalogue.
LRESULT CPageSelectApps::OnWizardBack()
{
    StoreChecks();
    if (IsManualInstall()) {
        m_pWizard->SetItemText(ID_WIZFINISH, ResourceString(IDS_BUTTON_FINISH));
        m_pWizard->GetItem(IDCANCEL).Show(SW_SHOW);
    } else if (IsWinPECustom() && !m_strSavedNextCaption.empty()) {
        m_pWizard->SetItemText(ID_WIZNEXT, m_strSavedNextCaption);
    }
    return 0;
}

// Builder runs in CBCD or CTO mode go straight to the diskette page, other builder runs go to
// partition selection, and every other install type appends no page.
LRESULT CPageSelectApps::OnWizardNext()
{
    StoreChecks();
    if (m_offer.m_nInstallType == InstallApps)
        AppendPage(m_pWizard->m_pageConfirmApps);
    else if (IsBuilder() && (Modes().CBCDMode || Modes().CTOMode))
        AppendPage(m_pWizard->m_pageDiskette);
    else if (IsBuilder())
        AppendPage(m_pWizard->m_pageSelectPartitions);
    return 0;
}

// A WinPE custom build asks to finish and keeps the checks; every other case asks to exit without
// storing them. Returning false keeps the wizard open.
bool CPageSelectApps::OnWizardFinish()
{
    UINT question = IsWinPECustom() ? IDS_CONFIRM_FINISH : IDS_CONFIRM_EXIT;
    if (PromptString(MB_OKCANCEL | MB_ICONQUESTION, question) != IDOK)
        return false;
    if (question == IDS_CONFIRM_FINISH)
        StoreChecks();
    return true;
}

// Each configuration button returns the rows it changed, which DrawConfiguration then draws.
bool CPageSelectApps::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_CLEAR_CHECKS:
        DrawConfiguration(m_checks.ClearChecks());
        return true;
    case IDC_DEFAULT_CONFIGURATION:
        DrawConfiguration(m_checks.CheckDefaultConfiguration());
        return true;
    case IDC_MINIMUM_CONFIGURATION:
        DrawConfiguration(m_checks.CheckMinimumConfiguration());
        return true;
    case IDC_INSTALL_ITEM:
        InstallCurrentRow();
        return true;
    case IDC_WRITE_INI_FILE:
        WriteIniFile();
        return true;
    }
    return CWizardPage::OnButtonClicked(id);
}

// When the requirements list loses focus, its selection is cleared, leaving only the focus mark.
bool CPageSelectApps::OnNotify(NMHDR* header, LRESULT& result)
{
    if (header->idFrom == IDC_ITEM_LIST && header->code == LVN_ITEMCHANGED) {
        OnItemChanged(*reinterpret_cast<NMLISTVIEW*>(header));
        result = 0;
        return true;
    }
    if (header->idFrom == IDC_REQUIREMENTS_LIST && header->code == NM_KILLFOCUS) {
        int selected = m_listRequirements.GetNextRow(-1, LVNI_SELECTED);
        if (selected >= 0)
            m_listRequirements.SetRowState(selected, 0, LVIS_SELECTED);
        result = 0;
        return true;
    }
    return CWizardPage::OnNotify(header, result);
}

// Changes are ignored while rows are being drawn, when they are not state changes, and when they
// do not name a row. Only a move into the checked or the unchecked image goes through the rules;
// grey images pass by. The details then follow the selected or focused row, or this row when it
// has just been selected.
void CPageSelectApps::OnItemChanged(const NMLISTVIEW& change)
{
    if (m_bDrawingRows || !(change.uChanged & LVIF_STATE) || change.iItem < 0)
        return;
    int row = change.iItem;
    int current = -1;
    bool imageChanged = StateImageOf(change.uNewState) != StateImageOf(change.uOldState);
    if (imageChanged && m_bCheckBoxes) {
        int image = StateImageOf(change.uNewState);
        if (image == CCheckListCtrl::kChecked)
            DrawChecks(m_checks.Check(row));
        else if (image == CCheckListCtrl::kUnchecked)
            OnRowUnchecked(row);
        m_pWizard->SetWizardButtons(WizardButtons());
        current = FirstSelectedOrFocusedRow();
    }
    if (change.uNewState & LVIS_SELECTED)
        ShowRow(current >= 0 ? current : row);
    else if (current >= 0)
        ShowRow(current);
}

// Uncheck returns the items that still need this one. MB_DEFBUTTON2 makes Cancel the default, so
// pressing Enter keeps the item.
void CPageSelectApps::OnRowUnchecked(int row)
{
    std::vector<unsigned> requiring = m_checks.Uncheck(row);
    if (requiring.empty())
        return;
    int answer = PromptString(MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, IDS_ITEM_REQUIRED_BY, ItemOfRow(row).Title,
                              TitlesOf(requiring));
    // Keeping the item checks it again under the rules, so what it needs comes back along.
    if (answer == IDCANCEL)
        DrawChecks(m_checks.Check(row));
}

void CPageSelectApps::DrawChecks(const CheckMarkChanges& changes)
{
    // One state image per change, as the rules set them; a long chain of dependencies nests no
    // window messages, and the list repaints once, when the chain is drawn, by itself.
    m_bDrawingRows = true;
    for (const CheckMarkChange& change : changes) {
        if (!change.excludedBy.empty())
            PromptString(MB_OK | MB_ICONWARNING, IDS_ITEM_EXCLUDED_WITH, ItemOfRow(change.row).Title,
                         TitlesOf(change.excludedBy));
        // Any exclusion is reported before the row's new image is drawn.
        m_listItems.SetStateImage(change.row, StateImageOf(change.mark));
    }
    m_bDrawingRows = false;
}

void CPageSelectApps::DrawConfiguration(const CheckMarkChanges& changes)
{
    DrawChecks(changes);
    // A configuration button that changed no row leaves the page as it was.
    if (changes.empty())
        return;
    m_pWizard->SetWizardButtons(WizardButtons());
    int current = FirstSelectedOrFocusedRow();
    if (current >= 0)
        ShowRow(current);
}

// Each title is indented by five spaces and ends with a newline, ready for a message box.
std::wstring CPageSelectApps::TitlesOf(const std::vector<unsigned>& items) const
{
    std::wstring text;
    for (unsigned itemIndex : items)
        text += L"     " + Catalogue().GetAt(itemIndex).Title + L"\n";
    return text;
}

// In an applications install, items below the level threshold come with the operating system. Such
// an item that is itself an OS item, or that has no manual command, only draws a warning. The
// startup shortcut is deleted even when no row is current.
void CPageSelectApps::InstallCurrentRow()
{
    int row = FirstSelectedOrFocusedRow();
    if (row >= 0) {
        const CInstallObject& item = ItemOfRow(row);
        bool withOperatingSystem = m_offer.m_nInstallType == InstallApps && item.Level < m_nLevelThreshold;
        if (withOperatingSystem && (item.OS || item.ManualCommand.empty()))
            PromptString(MB_OK | MB_ICONWARNING, IDS_ITEM_INSTALLED_WITH_OS);
        else
            RunManualInstall(m_start, m_offer, ItemIndexOfRow(row));
    }
    DeleteStartupShortcut(m_machine);
}

// The checks are stored first so that the written catalogue reflects the list.
void CPageSelectApps::WriteIniFile()
{
    StoreChecks();
    m_offer.m_bWriteCatalogue = true;
    WriteDisketteCatalogue(Catalogue(), 0, m_offer.m_bWriteCatalogue);
}

// Nothing is stored without check boxes or once the list window is gone. Only the Checked mark
// counts as chosen, so grey-checked rows store false. Applications installs set Selected, and
// builder runs set MinimumSelected.
void CPageSelectApps::StoreChecks()
{
    if (!m_bCheckBoxes || !m_listItems.IsWindow())
        return;
    for (int row = 0; row < m_listItems.GetRowCount(); ++row) {
        bool checked = m_checks.MarkOf(row) == CheckMark::Checked;
        CInstallObject& item = Catalogue().GetAt(ItemIndexOfRow(row));
        if (m_offer.m_nInstallType == InstallApps)
            item.Selected = checked;
        else if (IsBuilder())
            item.MinimumSelected = checked;
    }
}
