/*
 * Helpers for dialog controls: the text of a control's label, the screen's dots per inch, and a
 * bitmap strip loaded into an image list at that scale. CImageList::LoadBitmap loads the resource
 * and passes it through StretchedCopy when it must be scaled or inked, then through Ink. It then
 * adds the result to a new list, masked by the transparent colour. StretchedCopy and Ink each
 * borrow a screen DC, restore what they selected into their memory DCs, and free those DCs before
 * returning.
 */
#include "framework/controls.h"

namespace {

// `source` stretched to `width` x `height` without blending, so the transparent colour stays exact.
HBITMAP StretchedCopy(HBITMAP source, int width, int height)
{
    BITMAP info = {};
    GetObjectW(source, sizeof(info), &info);
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, copy);
    SetStretchBltMode(to, COLORONCOLOR);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    return copy;
}

// Every pixel of `bitmap` that is not `transparent` becomes `ink`.
void Ink(HBITMAP bitmap, COLORREF transparent, COLORREF ink)
{
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x)
            if (GetPixel(dc, x, y) != transparent)
                SetPixelV(dc, x, y, ink);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

} // namespace

std::wstring PrecedingLabel(HWND control)
{
    HWND label = GetWindow(control, GW_HWNDPREV);
    // The buffer holds 15 characters and the terminator, enough for "Static"; a longer class name
    // is cut short and so fails the comparison.
    wchar_t kind[16] = {};
    if (!label || !GetClassNameW(label, kind, 16) || lstrcmpiW(kind, L"Static") != 0)
        return L"";
    std::wstring text = CWindow(label).GetText();
    // Only the first "&" goes: "&Name" gives "Name".
    size_t mark = text.find(L'&');
    if (mark != std::wstring::npos)
        text.erase(mark, 1);
    return text;
}

int ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A zero from the device falls back to 96, so ScaleToScreen leaves sizes as they are.
    return dpi > 0 ? dpi : 96;
}

bool CImageList::LoadBitmap(UINT id, int width, COLORREF transparent, std::optional<COLORREF> ink)
{
    // Any list loaded before is destroyed first, so a failed load leaves no list behind.
    Destroy();
    auto strip = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!strip)
        return false;
    BITMAP info = {};
    GetObjectW(strip, sizeof(info), &info);
    // Example: a 160-pixel strip with width 16 holds 10 images; a width of 0 or less counts no
    // images, and then no list is created.
    int count = width > 0 ? info.bmWidth / width : 0;
    // At 144 dots per inch a 16-pixel side becomes 24, so a 10-image strip is stretched to 240
    // pixels wide, its height scaled the same way.
    int side = ScaleToScreen(width), height = ScaleToScreen(info.bmHeight);
    // The resource's own bitmap may hold a palette without the ink: inking works on a copy.
    HBITMAP scaled = side == width && !ink ? strip : StretchedCopy(strip, side * count, height);
    if (ink)
        Ink(scaled, transparent, *ink);
    m_list = count > 0 ? ImageList_Create(side, height, ILC_COLOR24 | ILC_MASK, count, 0) : nullptr;
    // When adding the images fails, the new list is destroyed, so the method returns false.
    if (m_list && ImageList_AddMasked(m_list, scaled, transparent) < 0)
        Destroy();
    // The bitmaps go only after the list is filled; ImageList_AddMasked copies the images, so the
    // list does not need them.
    if (scaled != strip)
        DeleteObject(scaled);
    DeleteObject(strip);
    return m_list != nullptr;
}

void CImageList::Destroy()
{
    if (m_list)
        ImageList_Destroy(m_list);
    m_list = nullptr;
}
