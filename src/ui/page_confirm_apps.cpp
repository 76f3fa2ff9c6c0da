/*
 * Shows, read-only, every catalogue item that is both Applicable and Selected, in catalogue order.
 * Each row carries the check-mark image, its item's catalogue index and its title. The single
 * column fits the widest title plus scaled room for the mark. A count line gives the number of
 * items. The heading's 12-point Arial font lives in m_headingFont for as long as the page does, so
 * the heading can keep using it.
 */
#include "ui/page_confirm_apps.h"

#include "records/offer_record.h"
#include "resources/select_ids.h"
#include "resources/string_ids.h"
#include "ui/check_list_ctrl.h"
#include "ui/wizard_install.h"

#include <algorithm>

namespace {
constexpr int kHeadingPoints = 12;
constexpr int kCheckMarkWidth = 26;
constexpr int kCheckMark = 2;
} // namespace

CPageConfirmApps::CPageConfirmApps(const OfferRecord& offer) : CWizardPage(IDD_CONFIRM_APPS), m_offer(offer)
{
    EnableContextHelp();
}

bool CPageConfirmApps::OnInitDialog()
{
    CWindow heading = GetItem(IDC_CONFIRM_APPS_HEADING);
    m_headingFont = PointFont(L"Arial", kHeadingPoints, heading);
    heading.SetFont(m_headingFont.get());

    // ShowRequirementMarks supplies the image list that the kCheckMark image index refers to.
    CListCtrl list(GetItem(IDC_CHOSEN_LIST));
    // Its label, as its text, names it for a screen reader.
    list.SetText(PrecedingLabel(list.GetHandle()));
    ShowInMenuColours(list);
    ShowRequirementMarks(list, m_images);

    const CInstallObjectArray& catalogue = m_offer.m_catalogue;
    std::vector<unsigned> chosen;
    int widest = 0;
    for (unsigned index = 0; index < catalogue.GetSize(); ++index) {
        const CInstallObject& item = catalogue.GetAt(index);
        if (item.Applicable && item.Selected) {
            chosen.push_back(index);
            widest = std::max(widest, list.GetStringWidth(item.Title));
        }
    }
    // The column fits the widest title plus 26 pixels at 96 dpi, scaled to the screen, for the
    // mark.
    list.InsertColumn(0, L"", widest + ScaleToScreen(kCheckMarkWidth));
    for (size_t row = 0; row < chosen.size(); ++row)
        list.InsertRow(static_cast<int>(row), catalogue.GetAt(chosen[row]).Title, chosen[row], kCheckMark);
    list.SelectRow(0);
    // The count is of the rows actually inserted, so it matches the list.
    SetItemText(IDC_CHOSEN_COUNT, Format(ResourceString(IDS_ITEMS_CHOSEN), static_cast<int>(chosen.size())));
    return true;
}

bool CPageConfirmApps::OnSetActive()
{
    ActivateWizardPage(m_pWizard->PageTitle(IDS_TITLE_AUTO_APPS_INSTALL), PSWIZB_BACK | PSWIZB_FINISH);
    return true;
}
