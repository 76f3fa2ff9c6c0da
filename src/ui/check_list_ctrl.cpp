/*
 * Gives the item list its check-box behaviour by subclassing. OnMessage turns a release on a row's
 * state image, a double click on a row or a released space bar into Toggle, and answers
 * accessibility requests through AnswerAccessibilityRequest. Toggle flips only the two plain
 * states; grey rows keep theirs and show a message.
 */
#include "ui/check_list_ctrl.h"

#include "framework/prompt.h"
#include "resources/select_ids.h"
#include "ui/check_list_accessible.h"

#include <windowsx.h>

bool LoadRowPictures(CImageList& images, UINT bitmapId)
{
    // Each picture in the strip is 16 pixels wide, and pure red (255, 0, 0) pixels become
    // transparent.
    return images.LoadBitmap(bitmapId, 16, RGB(255, 0, 0));
}

void ShowInMenuColours(CListCtrl& list)
{
    COLORREF menu = GetSysColor(COLOR_MENU);
    list.SetBkColor(menu);
    list.SetTextBkColor(menu);
    list.SetTextColor(GetSysColor(COLOR_MENUTEXT));
}

void ShowRequirementMarks(CListCtrl& list, CImageList& marks)
{
    marks.LoadBitmap(IDB_REQUIREMENT_MARKS, 16, RGB(255, 0, 0), GetSysColor(COLOR_MENUTEXT));
    list.SetImageList(marks.GetHandle(), LVSIL_STATE);
}

void CCheckListCtrl::Toggle(int row)
{
    if (row < 0)
        return;
    switch (GetStateImage(row)) {
    case kUnchecked:
        SetStateImage(row, kChecked);
        break;
    case kChecked:
        SetStateImage(row, kUnchecked);
        break;
    case kGreyUnchecked:
        if (m_nGreyUncheckedMessage)
            PromptString(MB_OK, m_nGreyUncheckedMessage);
        break;
    case kGreyChecked:
        if (m_nGreyCheckedMessage)
            PromptString(MB_OK, m_nGreyCheckedMessage);
        break;
    }
}

int CCheckListCtrl::StateImageRowAt(LPARAM point) const
{
    UINT where = 0;
    int row = HitTest(POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)}, &where);
    // Only the box itself counts: a hit that also touches the row's icon or label gives -1, and so
    // does a miss, which carries no state-icon flag.
    return (where & LVHT_ONITEMSTATEICON) && !(where & (LVHT_ONITEMICON | LVHT_ONITEMLABEL)) ? row : -1;
}

LRESULT CCheckListCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        // The list's own handling of a press waits for the release itself, and the release would
        // never reach us; a press on a box only takes the focus.
        if (StateImageRowAt(lParam) >= 0) {
            ::SetFocus(m_hWnd);
            return 0;
        }
        break;
    // The row is selected before toggling, and the release then goes on to the base handling.
    case WM_LBUTTONUP: {
        int row = StateImageRowAt(lParam);
        if (row >= 0) {
            SelectRow(row);
            Toggle(row);
        }
        break;
    }
    case WM_LBUTTONDBLCLK:
        // A miss gives row -1, which Toggle ignores.
        Toggle(HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, nullptr));
        break;
    case WM_GETOBJECT:
        // Only the client-area request of a list with check boxes is answered here; a 0 answer
        // falls through to the base handling.
        if (static_cast<LONG>(lParam) == OBJID_CLIENT && m_bCheckBoxes) {
            if (LRESULT answer = AnswerAccessibilityRequest(*this, wParam))
                return answer;
        }
        break;
    case WM_KEYUP:
        // On key-up, so a held space bar toggles once however long it repeats; the focused row is
        // toggled, or nothing when GetNextRow finds none (-1).
        if (wParam == VK_SPACE && m_bCheckBoxes) {
            Toggle(GetNextRow(-1, LVNI_FOCUSED));
            return 0;
        }
        break;
    }
    return CSubclassed<CListCtrl>::OnMessage(message, wParam, lParam);
}
