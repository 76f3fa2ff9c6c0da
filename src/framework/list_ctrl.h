#pragma once
// A list-view control in report view. A row may carry a state image, drawn left of its text:
// 0 is none, 1 the first image of the state image list, and so on; with check-box images,
// 1 is an empty box and 2 a checked one. Rows also carry a number of the caller's (row data).
#include "framework/window.h"

#include <string>

class CListCtrl : public CWindow {
public:
    using CWindow::CWindow;

    int InsertColumn(int index, const std::wstring& heading, int width);
    // Returns the new row's index, or -1.
    int InsertRow(int row, const std::wstring& text, LPARAM data = 0, int stateImage = 0);
    bool DeleteAllRows() { return SendMessage(LVM_DELETEALLITEMS) != 0; }
    int GetRowCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    LPARAM GetRowData(int row) const;
    std::wstring GetRowText(int row) const;

    UINT GetRowState(int row, UINT mask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, row, mask)); }
    bool SetRowState(int row, UINT state, UINT mask);
    int GetStateImage(int row) const { return static_cast<int>(GetRowState(row, LVIS_STATEIMAGEMASK) >> 12); }
    bool SetStateImage(int row, int image) { return SetRowState(row, INDEXTOSTATEIMAGEMASK(image), LVIS_STATEIMAGEMASK); }
    bool SelectRow(int row) { return SetRowState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }
    // The next row after `start` (-1: from the top) with the LVNI_ flags, e.g. LVNI_SELECTED;
    // -1 when there is none.
    int GetNextRow(int start, UINT flags) const
    {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
    }
    // The row under `point` (client coordinates), or -1; `where` gets the LVHT_ flags, such as
    // LVHT_ONITEMSTATEICON.
    int HitTest(POINT point, UINT* where) const;

    // Shows `list` as the LVSIL_STATE or LVSIL_SMALL images. The control only shares it: the
    // caller keeps it alive and destroys it.
    void SetImageList(HIMAGELIST list, int kind);
    int GetStringWidth(const std::wstring& text) const
    {
        return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
    }
    void SetBkColor(COLORREF color) { SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)); }
    void SetTextBkColor(COLORREF color) { SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color)); }
    void SetTextColor(COLORREF color) { SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)); }
};
