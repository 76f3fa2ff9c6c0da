#pragma once
// The item list of the item-choice page: a report list whose rows carry a check box as their
// state image (1 empty, 2 checked, 3 grey empty, 4 grey checked). A click on the box, a double
// click on the row and the space bar toggle it; the page hears of every change through the
// list's item-changed notification. Grey rows cannot change here: they explain why instead.
#include "framework/controls.h"
#include "framework/list_ctrl.h"

class CCheckListCtrl : public CSubclassed<CListCtrl> {
public:
    static constexpr int kUnchecked = 1;
    static constexpr int kChecked = 2;
    static constexpr int kGreyUnchecked = 3;
    static constexpr int kGreyChecked = 4;

    // Without check boxes the rows carry no state image and the space bar does nothing.
    void SetCheckBoxMode(bool checkBoxes) { m_bCheckBoxes = checkBoxes; }
    // The string-table messages shown for a grey empty and a grey checked row; 0 shows none.
    void SetGreyMessages(UINT unchosenId, UINT factoryId)
    {
        m_nGreyUncheckedMessage = unchosenId;
        m_nGreyCheckedMessage = factoryId;
    }
    // Empty box becomes checked and checked becomes empty; a grey row shows its message.
    void Toggle(int row);

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int StateImageRowAt(LPARAM point) const;

    bool m_bCheckBoxes = true;
    UINT m_nGreyUncheckedMessage = 0;
    UINT m_nGreyCheckedMessage = 0;
};

// Loads one of the item pages' strips of 16-pixel row pictures, whose red pixels are transparent.
bool LoadRowPictures(CImageList& images, UINT bitmapId);

// The lists beside the item list (requirements, chosen items) are drawn in the system's menu
// colours; their requirement marks (blank, check mark) in its menu text colour, so that they stay
// visible under any scheme, high-contrast ones included.
void ShowInMenuColours(CListCtrl& list);
void ShowRequirementMarks(CListCtrl& list, CImageList& marks);
