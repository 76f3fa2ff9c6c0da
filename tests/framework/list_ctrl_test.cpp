// The list view with check-box state images, toggled from the keyboard as a user would.
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/format.h"
#include "framework/list_ctrl.h"
#include "support/window_driver.h"
#include "test_resource_ids.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The space bar toggles the focused row between an empty (1) and a checked (2) box, as the
// item-selection list does; greyed rows (3, 4) keep their image.
class CheckList : public CSubclassed<CListCtrl> {
protected:
    // Only the key-up of the space bar is handled; every other message goes to the base list view.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_KEYUP || wParam != VK_SPACE)
            return CSubclassed<CListCtrl>::OnMessage(message, wParam, lParam);
        int row = GetNextRow(-1, LVNI_FOCUSED);
        int image = GetStateImage(row);
        // 3 - image swaps 1 and 2 (1 gives 2, 2 gives 1). Greyed images 3 and 4 are left alone,
        // with no change notified.
        if (image == 1 || image == 2)
            SetStateImage(row, 3 - image);
        return 0;
    }
};

// One list row: its text, the value stored as the row's data, and its state image index.
struct Row {
    std::wstring text;
    LPARAM data;
    int image;
};

class ListDialog : public CDialog {
public:
    ListDialog() : CDialog(IDD_TEST_LIST) {}

    // Factory tools starts greyed (4), so the keyboard cannot toggle it.
    std::vector<Row> rows = {
        {L"Audio driver", 11, 1}, {L"Network driver", 12, 2}, {L"Factory tools", 13, 4}, {L"Video driver", 14, 1}};
    bool imagesLoaded = false;
    std::vector<std::wstring> changes;  // "row:image" for every state image change notified
    std::vector<std::wstring> rowsAtOK;  // "data:image"
    int hitRow = -1;
    UINT hitWhere = 0;

    // Counts the images still in the list after the dialog has closed.
    int ImagesLeft() const { return ImageList_GetImageCount(m_images.GetHandle()); }

protected:
    bool OnInitDialog() override
    {
        // Splits the bitmap into 16-pixel images, with red as the transparent colour.
        imagesLoaded = m_images.LoadBitmap(IDB_TEST_CHECK_BOXES, 16, RGB(255, 0, 0));
        m_list.Subclass(GetItem(IDC_TEST_LIST));
        m_list.SetImageList(m_images.GetHandle(), LVSIL_STATE);
        int width = 0;
        for (const Row& row : rows)
            width = std::max(width, m_list.GetStringWidth(row.text));
        // The column width is the widest row text plus fixed room for the state image.
        m_list.InsertColumn(0, L"", width + 26);
        for (size_t i = 0; i < rows.size(); ++i)
            m_list.InsertRow(static_cast<int>(i), rows[i].text, rows[i].data, rows[i].image);
        m_list.SelectRow(0);
        return true;
    }
    bool OnNotify(NMHDR* header, LRESULT& result) override
    {
        if (header->idFrom != IDC_TEST_LIST || header->code != LVN_ITEMCHANGED)
            return false;
        auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        // A notice is kept only when the state image bits changed. Shifting by 12 gives the index:
        // new state 0x2000 gives 2.
        if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK))
            changes.push_back(Format(L"%d:%u", change->iItem, (change->uNewState & LVIS_STATEIMAGEMASK) >> 12));
        result = 0;
        return true;
    }
    void OnOK() override
    {
        for (int row = 0; row < m_list.GetRowCount(); ++row)
            rowsAtOK.push_back(Format(L"%d:%d", static_cast<int>(m_list.GetRowData(row)), m_list.GetStateImage(row)));
        RECT bounds = {};
        ListView_GetItemRect(m_list, 1, &bounds, LVIR_BOUNDS);
        // Probes 8 pixels inside row 1's left edge at mid-height, where the state image is drawn.
        hitRow = m_list.HitTest({bounds.left + 8, (bounds.top + bounds.bottom) / 2}, &hitWhere);
        CDialog::OnOK();
    }

private:
    CImageList m_images;
    CheckList m_list;
};

TEST(ListCtrl, CheckBoxRowsToggleFromTheKeyboard)
{
    ListDialog dialog;
    INT_PTR result = 0;
    {
        UserSession user([] {
            HWND window = WaitForWindow(L"Framework Test List");
            ASSERT_TRUE(window);
            HWND list = FindControl(window, IDC_TEST_LIST);
            EXPECT_EQ((std::vector<std::wstring>{L"Audio driver", L"Network driver", L"Factory tools", L"Video driver"}),
                      ListRowTexts(list));
            ToggleListRow(list, 0);
            EXPECT_TRUE(WaitUntil([&] { return ListStateImage(list, 0) == 2; }));
            ToggleListRow(list, 1);
            EXPECT_TRUE(WaitUntil([&] { return ListStateImage(list, 1) == 1; }));
            ToggleListRow(list, 2);
            ToggleListRow(list, 3);
            EXPECT_TRUE(WaitUntil([&] { return ListStateImage(list, 3) == 2; }));
            EXPECT_EQ(4, ListStateImage(list, 2));
            EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"list_check_boxes"));
            ASSERT_TRUE(PressButton(window, IDOK));
            EXPECT_TRUE(WaitForWindowGone(window));
        });
        result = dialog.DoModal();
    }
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(dialog.imagesLoaded);
    // Row 2 does not appear, since its greyed image never changed.
    EXPECT_EQ((std::vector<std::wstring>{L"0:2", L"1:1", L"3:2"}), dialog.changes);
    EXPECT_EQ((std::vector<std::wstring>{L"11:2", L"12:1", L"13:4", L"14:2"}), dialog.rowsAtOK);
    EXPECT_EQ(1, dialog.hitRow);
    EXPECT_TRUE(dialog.hitWhere & LVHT_ONITEMSTATEICON);
    // The list view only shared the images: they outlive it.
    EXPECT_EQ(4, dialog.ImagesLeft());
}

} // namespace
