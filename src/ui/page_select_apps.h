#pragma once
// The item-choice page. With check boxes (automatic applications install, Configuration Builder)
// the user checks items; the checks stay consistent with the items' dependencies and exclusions
// and end up in the items' Selected or MinimumSelected flags. Without (manual install) the user
// installs one item at a time with the Install button while the wizard stays open.
#include "framework/controls.h"
#include "framework/list_ctrl.h"
#include "ui/check_list_ctrl.h"
#include "ui/item_choice_rules.h"
#include "ui/wizard_page.h"

#include <string>
#include <vector>

class CInstallObject;
class CInstallObjectArray;
struct MachineRecord;
struct OfferRecord;
struct StartRecord;

class CPageSelectApps : public CWizardPage {
public:
    CPageSelectApps(const StartRecord& start, const MachineRecord& machine, OfferRecord& offer);

    // The help topic of the install it chooses for: set when the page shows.
    UINT m_nHelpContext = 0;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    bool OnWizardFinish() override;
    bool OnButtonClicked(int id) override;
    bool OnNotify(NMHDR* header, LRESULT& result) override;
    void OnSysColorChange() override;

private:
    bool IsManualInstall() const;
    bool IsAutomaticInstall() const;
    bool IsBuilder() const;
    bool IsWinPECustom() const;
    CInstallObjectArray& Catalogue() const;

    unsigned ItemIndexOfRow(int row) const;
    const CInstallObject& ItemOfRow(int row) const;
    int FirstSelectedOrFocusedRow() const;
    DWORD WizardButtons() const;

    void ShowModeButtons();
    void PrepareVersionPane();
    void FillRows();
    void PrepareRequirementsList();
    void FillRequirements();
    void ShowRow(int row);

    void OnItemChanged(const NMLISTVIEW& change);
    void OnRowUnchecked(int row);
    void DrawChecks(const CheckMarkChanges& changes);
    void DrawConfiguration(const CheckMarkChanges& changes);
    std::wstring TitlesOf(const std::vector<unsigned>& items) const;

    void InstallCurrentRow();
    void WriteIniFile();
    void StoreChecks();

    CCheckListCtrl m_listItems;
    CListCtrl m_listRequirements;
    CWindow m_editVersion;
    std::wstring m_strHeading;
    CImageList m_stateImages;
    CImageList m_requirementImages;
    int m_nVersionLinesThatFit = 0;
    bool m_bCheckBoxes = true;
    std::wstring m_strSavedNextCaption;

    int m_nLevelThreshold = 1;
    // The rows' check boxes and the rules they follow; the list only shows them.
    ItemChoiceRules m_checks;
    // Rows being inserted, and marks the rules set, are not the user's changes.
    bool m_bDrawingRows = false;

    const StartRecord& m_start;
    const MachineRecord& m_machine;
    OfferRecord& m_offer;
};
