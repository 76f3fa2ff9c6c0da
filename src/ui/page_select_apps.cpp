#include "ui/page_select_apps.h"

#include "app/install_app.h"
#include "engine/startup_shortcut.h"
#include "catalogue/mode_flags.h"
#include "engine/install_queue.h"
#include "engine/process_runner.h"
#include "framework/prompt.h"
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
int ExtraWidth(bool checkBoxes) { return ScaleToScreen(checkBoxes ? kCheckBoxExtraWidth : kPlainExtraWidth); }
constexpr int kVersionMargin = 5;
// A required item's entry in the requirements list shows a check mark when it is checked.
constexpr int kRequirementBlank = 1;
constexpr int kRequirementChecked = 2;

int StateImageOf(UINT state) { return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12); }

} // namespace

CPageSelectApps::CPageSelectApps() : CWizardPage(IDD_SELECT_APPS) { EnableContextHelp(); }

bool CPageSelectApps::IsManualInstall() const
{
    return m_pApp->m_nInstallType == InstallApps && m_pApp->m_bAppsInstalledInWizard;
}

bool CPageSelectApps::IsAutomaticInstall() const
{
    return m_pApp->m_nInstallType == InstallApps && !m_pApp->m_bAppsInstalledInWizard;
}

bool CPageSelectApps::IsBuilder() const { return m_pApp->m_nInstallType == InstallBuilder; }

bool CPageSelectApps::IsWinPECustom() const { return Catalogue().WINPE && m_pApp->m_bCustom; }

CInstallObjectArray& CPageSelectApps::Catalogue() const { return m_pApp->m_catalogue; }

unsigned CPageSelectApps::ItemIndexOfRow(int row) const { return Catalogue().Current().at(static_cast<size_t>(row)); }

const CInstallObject& CPageSelectApps::ItemOfRow(int row) const { return Catalogue().GetAt(ItemIndexOfRow(row)); }

int CPageSelectApps::RowOfItem(unsigned itemIndex) const
{
    return itemIndex < m_rowOfItem.size() ? m_rowOfItem[itemIndex] : -1;
}

bool CPageSelectApps::IsBelowThreshold(const CInstallObject& item) const
{
    return IsAutomaticInstall() && item.Level < m_nLevelThreshold;
}

int CPageSelectApps::InitialStateImage(const CInstallObject& item) const
{
    if (IsBelowThreshold(item))
        return CCheckListCtrl::kGreyUnchecked;
    if (item.AutoCommand.empty())
        return item.Factory ? CCheckListCtrl::kGreyChecked : CCheckListCtrl::kGreyUnchecked;
    bool checked = m_pApp->m_nInstallType == InstallApps ? item.Selected
                                                          : IsBuilder() && item.MinimumSelected;
    return checked ? CCheckListCtrl::kChecked : CCheckListCtrl::kUnchecked;
}

int CPageSelectApps::FirstSelectedOrFocusedRow() const
{
    int selected = m_listItems.GetNextRow(-1, LVNI_SELECTED);
    int focused = m_listItems.GetNextRow(-1, LVNI_FOCUSED);
    if (selected < 0 || focused < 0)
        return std::max(selected, focused);
    return std::min(selected, focused);
}

DWORD CPageSelectApps::WizardButtons() const
{
    if (IsManualInstall())
        return PSWIZB_BACK | PSWIZB_FINISH;
    if (m_nCheckedRows < 1)
        return PSWIZB_BACK;
    return IsWinPECustom() ? PSWIZB_BACK | PSWIZB_FINISH : PSWIZB_BACK | PSWIZB_NEXT;
}

bool CPageSelectApps::OnInitDialog()
{
    m_strSavedNextCaption = m_pWizard->GetItemText(ID_WIZNEXT);
    m_nLevelThreshold = InstallStartLevel(Catalogue());
    m_nCheckedRows = 0;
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
    show(IDC_CLEAR_CHECKS, m_bCheckBoxes && m_pApp->m_nInstallType == InstallApps);
    show(IDC_WRITE_INI_FILE, Modes().CTOMode && IsBuilder());
}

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

void CPageSelectApps::FillRows()
{
    const IndexList& rows = Catalogue().Current();
    m_rowOfItem.assign(Catalogue().GetSize(), -1);
    int widest = 0;
    for (unsigned itemIndex : rows) {
        const CInstallObject& item = Catalogue().GetAt(itemIndex);
        widest = std::max(widest, m_listItems.GetStringWidth(item.Title) + m_listItems.GetStringWidth(item.Version) + 1);
    }
    m_listItems.InsertColumn(0, L"", widest + ExtraWidth(m_bCheckBoxes));

    m_bFillingRows = true;
    for (size_t row = 0; row < rows.size(); ++row) {
        const CInstallObject& item = Catalogue().GetAt(rows[row]);
        int image = m_bCheckBoxes ? InitialStateImage(item) : 0;
        m_listItems.InsertRow(static_cast<int>(row), item.Title, rows[row], image);
        m_rowOfItem[rows[row]] = static_cast<int>(row);
        if (image == CCheckListCtrl::kChecked)
            ++m_nCheckedRows;
    }
    m_bFillingRows = false;
}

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
        if (m_bCheckBoxes) {
            int row = RowOfItem(required[entry]);
            bool checked = row >= 0 && m_listItems.GetStateImage(row) == CCheckListCtrl::kChecked;
            image = checked ? kRequirementChecked : kRequirementBlank;
        }
        m_listRequirements.InsertRow(static_cast<int>(entry), entryText(required[entry]), required[entry], image);
    }
    m_listRequirements.SetRowState(0, LVIS_FOCUSED, LVIS_FOCUSED);
}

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

LRESULT CPageSelectApps::OnWizardNext()
{
    StoreChecks();
    if (m_pApp->m_nInstallType == InstallApps)
        AppendPage(m_pWizard->m_pageConfirmApps);
    else if (IsBuilder() && (Modes().CBCDMode || Modes().CTOMode))
        AppendPage(m_pWizard->m_pageDiskette);
    else if (IsBuilder())
        AppendPage(m_pWizard->m_pageSelectPartitions);
    return 0;
}

bool CPageSelectApps::OnWizardFinish()
{
    UINT question = IsWinPECustom() ? IDS_CONFIRM_FINISH : IDS_CONFIRM_EXIT;
    if (PromptString(MB_OKCANCEL | MB_ICONQUESTION, question) != IDOK)
        return false;
    if (question == IDS_CONFIRM_FINISH)
        StoreChecks();
    return true;
}

bool CPageSelectApps::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_CLEAR_CHECKS:
        ClearChecks();
        return true;
    case IDC_DEFAULT_CONFIGURATION:
        CheckDefaultConfiguration();
        return true;
    case IDC_MINIMUM_CONFIGURATION:
        CheckMinimumConfiguration();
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

void CPageSelectApps::OnItemChanged(const NMLISTVIEW& change)
{
    if (m_bFillingRows || !(change.uChanged & LVIF_STATE) || change.iItem < 0)
        return;
    int row = change.iItem;
    int current = -1;
    bool imageChanged = StateImageOf(change.uNewState) != StateImageOf(change.uOldState);
    if (imageChanged && m_bCheckBoxes) {
        int image = StateImageOf(change.uNewState);
        if (image == CCheckListCtrl::kChecked)
            OnRowChecked(row);
        else if (image == CCheckListCtrl::kUnchecked)
            OnRowUnchecked(row);
        // The check that started the loop shows the outcome once the loop has ended.
        if (m_bCheckingAlong)
            return;
        m_pWizard->SetWizardButtons(WizardButtons());
        current = FirstSelectedOrFocusedRow();
    }
    if (change.uNewState & LVIS_SELECTED)
        ShowRow(current >= 0 ? current : row);
    else if (current >= 0)
        ShowRow(current);
}

void CPageSelectApps::OnRowChecked(int row)
{
    ++m_nCheckedRows;
    const CInstallObject& item = ItemOfRow(row);
    if (m_bCheckExclusions) {
        std::vector<unsigned> conflicts = CheckedExclusions(item);
        if (!conflicts.empty()) {
            PromptString(MB_OK | MB_ICONWARNING, IDS_ITEM_EXCLUDED_WITH, item.Title, TitlesOf(conflicts));
            // The message asks the user to deselect the others first: the new check is refused.
            UncheckSilently(row);
            return;
        }
    }
    // Pushed in reverse, so that the first dependency and its own dependencies come first.
    for (auto required = item.DependsOn.rbegin(); required != item.DependsOn.rend(); ++required) {
        int requiredRow = RowOfItem(*required);
        if (requiredRow >= 0 && !Catalogue().GetAt(*required).AutoCommand.empty())
            m_rowsToCheck.push_back(requiredRow);
    }
    if (!m_bCheckingAlong)
        CheckRowsAlong();
}

void CPageSelectApps::CheckRowsAlong()
{
    if (m_rowsToCheck.empty())
        return;
    // Each check raises the notification that pushes its own dependencies; taking them from this
    // one loop, rather than checking them inside the notification, keeps a long chain from
    // nesting one window message per link. The list repaints once, when the chain is done, by
    // itself: switching its redrawing off and on around the loop costs more than it saves.
    m_bCheckingAlong = true;
    while (!m_rowsToCheck.empty()) {
        int row = m_rowsToCheck.back();
        m_rowsToCheck.pop_back();
        // Grey rows cannot be chosen here, not even along with another item.
        if (m_listItems.GetStateImage(row) == CCheckListCtrl::kUnchecked)
            m_listItems.SetStateImage(row, CCheckListCtrl::kChecked);
    }
    m_bCheckingAlong = false;
}

void CPageSelectApps::OnRowUnchecked(int row)
{
    const CInstallObject& item = ItemOfRow(row);
    std::vector<unsigned> requiring = CheckedRequiredByClosure(ItemIndexOfRow(row));
    if (!requiring.empty()) {
        if (m_bAskBeforeRemovingRequired) {
            int answer = PromptString(MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, IDS_ITEM_REQUIRED_BY, item.Title,
                                      TitlesOf(requiring));
            if (answer == IDCANCEL)
                m_listItems.SetStateImage(row, CCheckListCtrl::kChecked);
        } else if (!m_bSilent) {
            m_listItems.SetStateImage(row, CCheckListCtrl::kChecked);
        }
    }
    --m_nCheckedRows;
}

void CPageSelectApps::UncheckSilently(int row)
{
    bool ask = m_bAskBeforeRemovingRequired;
    bool silent = m_bSilent;
    m_bAskBeforeRemovingRequired = false;
    m_bSilent = true;
    m_listItems.SetStateImage(row, CCheckListCtrl::kUnchecked);
    m_bAskBeforeRemovingRequired = ask;
    m_bSilent = silent;
}

std::wstring CPageSelectApps::TitlesOf(const std::vector<unsigned>& items) const
{
    std::wstring text;
    for (unsigned itemIndex : items)
        text += L"     " + Catalogue().GetAt(itemIndex).Title + L"\n";
    return text;
}

std::vector<unsigned> CPageSelectApps::CheckedExclusions(const CInstallObject& item) const
{
    std::vector<unsigned> checked;
    for (unsigned excluded : item.ExcludedWith) {
        int row = RowOfItem(excluded);
        if (row >= 0 && m_listItems.GetStateImage(row) == CCheckListCtrl::kChecked)
            checked.push_back(excluded);
    }
    return checked;
}

std::vector<unsigned> CPageSelectApps::CheckedRequiredByClosure(unsigned itemIndex) const
{
    std::vector<unsigned> gathered;
    std::vector<unsigned> pending = {itemIndex};
    while (!pending.empty()) {
        unsigned from = pending.back();
        pending.pop_back();
        for (unsigned requiring : Catalogue().GetAt(from).RequiredBy) {
            int row = RowOfItem(requiring);
            if (row < 0 || m_listItems.GetStateImage(row) != CCheckListCtrl::kChecked ||
                std::find(gathered.begin(), gathered.end(), requiring) != gathered.end())
                continue;
            gathered.push_back(requiring);
            pending.push_back(requiring);
        }
    }
    return gathered;
}

void CPageSelectApps::SetWarnings(bool on)
{
    m_bAskBeforeRemovingRequired = on;
    m_bCheckExclusions = on;
}

bool CPageSelectApps::IsClearable(int row) const
{
    const CInstallObject& item = ItemOfRow(row);
    return !item.AutoCommand.empty() && !IsBelowThreshold(item);
}

void CPageSelectApps::ClearChecks()
{
    m_bSilent = true;
    SetWarnings(false);
    for (int row = 0; row < m_listItems.GetRowCount(); ++row)
        if (IsClearable(row))
            m_listItems.SetStateImage(row, CCheckListCtrl::kUnchecked);
    SetWarnings(true);
    m_bSilent = false;
}

void CPageSelectApps::CheckDefaultConfiguration()
{
    SetWarnings(false);
    ClearChecks();
    // Every row is clear now; unchecking again would only take back what the factory items
    // checked along as their dependencies.
    for (int row = 0; row < m_listItems.GetRowCount(); ++row)
        if (IsClearable(row) && ItemOfRow(row).Factory)
            m_listItems.SetStateImage(row, CCheckListCtrl::kChecked);
}

void CPageSelectApps::CheckMinimumConfiguration()
{
    m_bSilent = true;
    SetWarnings(false);
    for (int row = 0; row < m_listItems.GetRowCount(); ++row) {
        const CInstallObject& item = ItemOfRow(row);
        if (!item.AutoCommand.empty())
            m_listItems.SetStateImage(row, item.Minimum ? CCheckListCtrl::kChecked : CCheckListCtrl::kUnchecked);
    }
    SetWarnings(true);
    m_bSilent = false;
}

void CPageSelectApps::InstallCurrentRow()
{
    int row = FirstSelectedOrFocusedRow();
    if (row >= 0) {
        const CInstallObject& item = ItemOfRow(row);
        bool withOperatingSystem = m_pApp->m_nInstallType == InstallApps && item.Level < m_nLevelThreshold;
        if (withOperatingSystem && (item.OS || item.ManualCommand.empty()))
            PromptString(MB_OK | MB_ICONWARNING, IDS_ITEM_INSTALLED_WITH_OS);
        else
            RunManualInstall(*m_pApp, ItemIndexOfRow(row));
    }
    DeleteStartupShortcut(*m_pApp);
}

void CPageSelectApps::WriteIniFile()
{
    StoreChecks();
    CatalogueWriteRequested() = true;
    WriteDisketteCatalogue(Catalogue(), 0);
}

void CPageSelectApps::StoreChecks()
{
    if (!m_bCheckBoxes || !m_listItems.IsWindow())
        return;
    for (int row = 0; row < m_listItems.GetRowCount(); ++row) {
        bool checked = m_listItems.GetStateImage(row) == CCheckListCtrl::kChecked;
        CInstallObject& item = Catalogue().GetAt(ItemIndexOfRow(row));
        if (m_pApp->m_nInstallType == InstallApps)
            item.Selected = checked;
        else if (IsBuilder())
            item.MinimumSelected = checked;
    }
}
