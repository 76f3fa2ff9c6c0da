/*
 * Implements the CWindow members that need a text buffer or a coordinate conversion.
 */
#include "framework/window.h"

std::wstring CWindow::GetText() const
{
    // The +1 leaves room for the terminating NUL; the string is then cut to the count actually
    // copied.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(m_hWnd, &text[0], static_cast<int>(text.size()))));
    return text;
}

RECT CWindow::GetClientRect() const
{
    RECT rect = {};
    ::GetClientRect(m_hWnd, &rect);
    return rect;
}

RECT CWindow::GetRectInParent() const
{
    RECT rect = {};
    ::GetWindowRect(m_hWnd, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetAncestor(m_hWnd, GA_PARENT), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
