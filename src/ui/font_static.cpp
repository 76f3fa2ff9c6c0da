/*
 * Subclasses a static control so it paints its own text: SetFont builds a font sized for the
 * screen's pixel density, and Paint draws the window text word-wrapped in it with prefix
 * characters off. OnMessage sends WM_PAINT to Paint, answers WM_GETFONT with the control's font,
 * and has the parent repaint behind new text. The control owns the font: ReleaseFont deletes it,
 * both on each SetFont and in the destructor.
 */
#include "ui/font_static.h"

CFontStatic::~CFontStatic() { ReleaseFont(); }

bool CFontStatic::SetFont(int pointSize10, const std::wstring& faceName)
{
    // The old font goes first, so a failed SetFont leaves none and returns false.
    ReleaseFont();
    HDC screen = GetDC(nullptr);
    LOGFONTW font = {};
    // Tenths of a point to pixels, at 720 tenths per inch: 100 (10 pt) at 96 dpi gives
    // -MulDiv(100, 96, 720) = -13. The value is negative, so GDI takes it as the character height.
    font.lfHeight = -MulDiv(pointSize10, GetDeviceCaps(screen, LOGPIXELSY), 720);
    ReleaseDC(nullptr, screen);
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, faceName.c_str(), LF_FACESIZE);
    m_font = CreateFontIndirectW(&font);
    // Before the control has a window, there is nothing to redraw; its first paint uses the font.
    if (GetHandle())
        InvalidateRect(GetHandle(), nullptr, TRUE);
    return m_font != nullptr;
}

void CFontStatic::ReleaseFont()
{
    if (m_font)
        DeleteObject(m_font);
    m_font = nullptr;
}

LRESULT CFontStatic::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        Paint();
        return 0;
    }
    // Whoever measures the text (a screen reader, a layout check) measures it in the font drawn.
    if (message == WM_GETFONT && m_font)
        return reinterpret_cast<LRESULT>(m_font);
    LRESULT result = CSubclassed<CStatic>::OnMessage(message, wParam, lParam);
    // The paint fills no background, so a new text needs the page's background under it first.
    if (message == WM_SETTEXT) {
        RECT area = GetRectInParent();
        RedrawWindow(::GetParent(GetHandle()), &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return result;
}

void CFontStatic::Paint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(GetHandle(), &paint);
    RECT client = GetClientRect();
    std::wstring text = GetText();
    SetBkColor(dc, GetSysColor(COLOR_MENU));
    HGDIOBJ previous = m_font ? SelectObject(dc, m_font) : nullptr;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_WORDBREAK | DT_NOPREFIX);
    if (previous)
        SelectObject(dc, previous);
    EndPaint(GetHandle(), &paint);
}
