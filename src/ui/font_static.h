#pragma once
// A static text that draws itself in a font of its own, word-wrapped, with "&" drawn as itself.
#include "framework/controls.h"

#include <string>

class CFontStatic : public CSubclassed<CStatic> {
public:
    CFontStatic() = default;
    ~CFontStatic() override;

    // Creates the control's font: `pointSize10` tenths of a point of `faceName`, for the screen.
    bool SetFont(int pointSize10, const std::wstring& faceName);
    // Deletes the font; the text is drawn in the system font until a new one is set.
    void ReleaseFont();
    HFONT GetOwnFont() const { return m_font; }

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();

    HFONT m_font = nullptr;
};
