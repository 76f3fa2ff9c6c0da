#pragma once
// Thin wrappers for the small controls the dialogs use, and an image list that owns its images.
#include "framework/window.h"

#include <optional>
#include <string>

class CStatic : public CWindow {
public:
    using CWindow::CWindow;
    // Shows `icon` in an SS_ICON control; returns the one shown before.
    HICON SetIcon(HICON icon)
    {
        return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
    }
};

class CAnimateCtrl : public CWindow {
public:
    using CWindow::CWindow;
    // Opens AVI resource `id` of the program (uncompressed or RLE8, without sound).
    bool Open(UINT id)
    {
        return SendMessage(ACM_OPENW, reinterpret_cast<WPARAM>(GetModuleHandleW(nullptr)),
                           reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(id))) != 0;
    }
    // Plays the whole clip `repeat` times; -1 repeats without end.
    bool Play(int repeat = -1)
    {
        return SendMessage(ACM_PLAY, static_cast<WPARAM>(repeat), MAKELPARAM(0, 0xFFFF)) != 0;
    }
    bool Stop() { return SendMessage(ACM_STOP) != 0; }
};

class CProgressCtrl : public CWindow {
public:
    using CWindow::CWindow;
    void SetRange(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void SetPos(int position) { SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)); }
};

// The text of the static label just before `control` in tab order, without its "&": the name
// a screen reader gives the control. Empty when no label precedes it.
std::wstring PrecedingLabel(HWND control);

// The screen's dots per inch (96 at 100 %); what the program declares itself aware of.
int ScreenDpi();
// `pixels` at 96 dots per inch, at the screen's.
inline int ScaleToScreen(int pixels) { return MulDiv(pixels, ScreenDpi(), 96); }

// An image list owned by this object. Controls only share it (see CListCtrl::SetImageList), so
// it must outlive the controls that show it.
class CImageList {
public:
    CImageList() = default;
    ~CImageList() { Destroy(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Loads a strip of `width`-pixel images from bitmap resource `id` of the program; pixels of
    // the colour `transparent` let the background show through. The images are drawn for 96 dots
    // per inch and scaled to the screen's (pixel by pixel, so their edges stay sharp). With an
    // `ink`, every other pixel is drawn in it: marks that follow the system's colours stay
    // visible on any background those colours give, high-contrast schemes included.
    bool LoadBitmap(UINT id, int width, COLORREF transparent, std::optional<COLORREF> ink = std::nullopt);
    void Destroy();
    HIMAGELIST GetHandle() const { return m_list; }

private:
    HIMAGELIST m_list = nullptr;
};
