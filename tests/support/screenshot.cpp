/*
 * Captures the on-screen part of a window into a 24-bit bitmap file, and pumps messages so a
 * window can paint before the capture.
 */
#include "support/screenshot.h"

#include "support/test_files.h"

#include <vector>

void PumpMessagesFor(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Sleeping keeps the loop from spinning; the time is checked after each pass, so one pass
        // runs even for 0 ms.
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

bool SaveScreenshot(HWND window, const std::wstring& name)
{
    RECT r;
    if (!GetWindowRect(window, &r))
        return false;
    // A maximised window's frame lies beyond the screen, and a copy from there gives nothing.
    RECT screenRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!IntersectRect(&r, &r, &screenRect))
        return false;
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    // A positive height makes the DIB bottom-up, the row order a .bmp file stores, so the bits are
    // written out unchanged.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    // Rows are padded to a multiple of 4 bytes, e.g. width 5 gives 15 bytes rounded up to 16,
    // matching the DIB section's row layout.
    DWORD stride = ((width * 3 + 3) & ~3u);
    DWORD imageBytes = stride * height;
    BITMAPFILEHEADER file = {0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + imageBytes),
                             0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(BITMAPINFOHEADER));
    bytes.append(static_cast<const char*>(bits), imageBytes);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::wstring dir = WinePath(CORVANE_SCREENSHOT_DIR);
    CreateDirectoryW(dir.c_str(), nullptr);
    return WriteFileBytes(dir + L"\\" + name + L".bmp", bytes);
}
