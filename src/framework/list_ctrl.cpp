/*
 * Wraps list-view messages, so callers pass rows and columns instead of LVITEMW and LVCOLUMNW
 * structures. Each method fills only the fields its mask names and sends one message. Strings are
 * passed as pointers into the caller's std::wstring, which the control copies during the call.
 */
#include "framework/list_ctrl.h"

int CListCtrl::InsertColumn(int index, const std::wstring& heading, int width)
{
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(heading.c_str());
    column.cx = width;
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
}

int CListCtrl::InsertRow(int row, const std::wstring& text, LPARAM data, int stateImage)
{
    LVITEMW item = {};
    // The state fields are read only when stateImage is nonzero, so a row inserted with 0 gets no
    // state image.
    item.mask = LVIF_TEXT | LVIF_PARAM | (stateImage ? LVIF_STATE : 0);
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.lParam = data;
    // INDEXTOSTATEIMAGEMASK puts the image index in bits 12 to 15, which GetStateImage shifts back
    // down.
    item.state = INDEXTOSTATEIMAGEMASK(stateImage);
    item.stateMask = LVIS_STATEIMAGEMASK;
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

LPARAM CListCtrl::GetRowData(int row) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // A failed lookup gives 0, the same as a row stored with data 0.
    return SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
}

bool CListCtrl::SetRowState(int row, UINT state, UINT mask)
{
    LVITEMW item = {};
    item.state = state;
    item.stateMask = mask;
    return SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
}

int CListCtrl::HitTest(POINT point, UINT* where) const
{
    LVHITTESTINFO info = {};
    info.pt = point;
    int row = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (where)
        *where = info.flags;
    return row;
}

void CListCtrl::SetImageList(HIMAGELIST list, int kind)
{
    // Without this style the control would destroy the list along with itself, before its owner does.
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_hWnd, GWL_STYLE) | LVS_SHAREIMAGELISTS);
    SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list));
}

std::wstring CListCtrl::GetRowText(int row) const
{
    // The buffer starts zeroed, so a failed call gives an empty string; text longer than 511
    // characters is cut short.
    wchar_t text[512] = {};
    LVITEMW item = {};
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}
