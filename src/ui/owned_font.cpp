/*
 * Creates fonts owned by OwnedFont. One copies an existing font (falling back to DEFAULT_GUI_FONT)
 * with a new height and default width; the other builds a face at a point size for the window's
 * dpi.
 */
#include "ui/owned_font.h"

OwnedFont FontWithHeight(HFONT base, int height)
{
    LOGFONTW font = {};
    if (!base || !GetObjectW(base, sizeof(font), &font))
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfHeight = height;
    font.lfWidth = 0;
    return OwnedFont(CreateFontIndirectW(&font));
}

OwnedFont PointFont(const std::wstring& face, int points, HWND window)
{
    HDC dc = GetDC(window);
    // A negative height asks for the character height: 12 points at 96 dpi gives −16.
    int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(window, dc);
    LOGFONTW font = {};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return OwnedFont(CreateFontIndirectW(&font));
}
