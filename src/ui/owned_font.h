#pragma once
// A font the program created, deleted when its owner goes. A control only uses the font it is
// given, so the owner must outlive the control's use of it.
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// `base` with its height set to `height` logical units.
OwnedFont FontWithHeight(HFONT base, int height);
// The face `face` at `points` points, as `window`'s screen shows them.
OwnedFont PointFont(const std::wstring& face, int points, HWND window);
