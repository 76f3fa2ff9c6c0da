#pragma once
// What a screen reader learns of the item list. The list draws its check boxes as state images
// of its own, which the system's accessibility object of a list view does not read as check
// boxes: this object answers for the rows (name, and checked, unchecked or unavailable) and
// leaves everything else to the system's object.
#include <windows.h>

class CCheckListCtrl;

// The answer to the list's WM_GETOBJECT for its client area; 0 (let the system answer) when the
// accessibility library is not there.
LRESULT AnswerAccessibilityRequest(const CCheckListCtrl& list, WPARAM wParam);
