// The About box as the install-type page opens it, and the static text that draws itself.
#include "catalogue/mode_flags.h"
#include "framework/common_controls.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "support/window_driver.h"
#include "ui/font_static.h"
#include "wizard_fixture.h"

namespace {

// Caption the About box carries when drive-C mode is off; the test also finds the box by its
// expected caption, so a wrong caption fails the wait rather than a later comparison.
const wchar_t kAboutTitle[] = L"About Corvane Application and Driver Installer";

// The four texts under test, held once as a case's expectation and once as read from the live
// About box, so the two can be compared field by field after the wizard has closed.
struct AboutLines {
    std::wstring caption, model, product, version;
};

// Adds what only the live window can tell: the face of the font the box reports, and whether any
// of its children holds an icon.
struct AboutView : AboutLines {
    std::wstring face;
    bool icon = false;
};

// Gives an empty string when GetObjectW cannot read the handle, such as a null font, so the face
// comparison fails instead of reading an unfilled structure.
std::wstring FaceOf(HFONT font)
{
    LOGFONTW logFont = {};
    return GetObjectW(font, sizeof(logFont), &logFont) ? logFont.lfFaceName : L"";
}

TEST_F(WizardTest, AboutBoxShowsModelProductAndVersion)
{
    app.m_wVersion = {1, 7, 0, 3};
    struct Case {
        const char* name;
        const wchar_t* model;
        bool driveC;
        AboutLines expected;
        const wchar_t* screenshot;
    } cases[] = {
        {"model known", L"Corvane X100", false,
         {kAboutTitle, L"Corvane X100 - v2.10", ResourceString(IDS_APP_TITLE), L"Version 1.7.0.3"}, L"dialog_about"},
        {"model unknown", L"", false, {kAboutTitle, L" - v2.10", ResourceString(IDS_APP_TITLE), L"Version 1.7.0.3"}, nullptr},
        {"drive-C mode names the product in the caption", L"Corvane X100", true,
         {ResourceString(IDS_APP_TITLE_DRIVE_C), L"Corvane X100 - v2.10", ResourceString(IDS_APP_TITLE_DRIVE_C),
          L"Version 1.7.0.3"},
         nullptr},
    };
    // The model line is expected as the model followed by " - v2.10", so the empty model of the
    // second case leaves just " - v2.10".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_strModel = c.model;
        Modes().DriveCMode = c.driveC;
        AboutView view;
        // RunWizard waits for the wizard by title: with no model the program's own title is used,
        // otherwise the base title.
        const std::wstring wizardTitle = app.m_strModel.empty() ? app.m_strTitle : std::wstring(kBaseTitle);
        RunWizard(
            [&](HWND sheet) {
                // The About button must be on the install-type page, the first page the wizard
                // shows.
                ASSERT_TRUE(ShowsControl(sheet, IDC_TYPE_ABOUT));
                ASSERT_TRUE(PressButton(sheet, IDC_TYPE_ABOUT));
                HWND about = WaitForWindow(c.expected.caption);
                ASSERT_TRUE(about);
                view.caption = WindowText(about);
                view.model = ControlText(about, IDC_ABOUT_MODEL);
                view.product = ControlText(about, IDC_ABOUT_PRODUCT);
                view.version = ControlText(about, IDC_ABOUT_VERSION);
                // The face comes from the font the dialog answers to WM_GETFONT, not from any one
                // control.
                view.face = FaceOf(reinterpret_cast<HFONT>(SendMessageW(about, WM_GETFONT, 0, 0)));
                // One child answering STM_GETICON with a handle is enough; the || keeps the flag
                // set once it is found.
                for (HWND child = GetWindow(about, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                    view.icon = view.icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
                EXPECT_FALSE(IsWindowEnabled(sheet)) << "the About box is modal to the wizard";
                // Only the first case saves a screenshot.
                if (c.screenshot) {
                    EXPECT_TRUE(SaveScreenshotWhenPainted(about, c.screenshot));
                }
                // About must be closed and gone before Cancel is pressed on the sheet, because the
                // sheet stays disabled while the modal box is open.
                ASSERT_TRUE(PressButton(about, IDOK));
                ASSERT_TRUE(WaitForWindowGone(about));
                ASSERT_TRUE(PressButton(sheet, IDCANCEL));
            },
            wizardTitle);
        // The checks run after RunWizard has returned, on what the callback copied into `view`.
        EXPECT_EQ(c.expected.caption, view.caption);
        EXPECT_EQ(c.expected.model, view.model);
        EXPECT_EQ(c.expected.product, view.product);
        EXPECT_EQ(c.expected.version, view.version);
        EXPECT_EQ(L"Times New Roman", view.face);
        EXPECT_TRUE(view.icon);
    }
}

// A window that only holds a CFontStatic, on the menu colour the static draws its text on.
class FontStaticWindow {
public:
    // Uses COLOR_MENU + 1 as the class brush, the system-colour form of hbrBackground, so the
    // window's background is the menu colour Reference paints. WS_EX_TOPMOST keeps it above other
    // windows.
    FontStaticWindow()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
        windowClass.lpszClassName = L"CorvaneFontStaticTest";
        RegisterClassW(&windowClass);
        top_ = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"Font static", WS_POPUP | WS_VISIBLE, 20, 20,
                               320, 80, nullptr, nullptr, windowClass.hInstance, nullptr);
        // A plain Static control; Subclass hands its drawing to the CFontStatic member.
        HWND control = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 10, 300, 60, top_, nullptr,
                                       windowClass.hInstance, nullptr);
        text.Subclass(control);
    }
    // Destroying the popup also destroys its child static.
    ~FontStaticWindow() { DestroyWindow(top_); }

    CFontStatic text;

private:
    HWND top_;
};

// Dispatches messages for `milliseconds` so the static receives and handles its paint messages;
// the unsigned tick subtraction stays correct across a GetTickCount wrap.
void PumpFor(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(10);
    }
}

// `text` drawn as the static would, in `font`, with or without prefix processing.
std::vector<DWORD> Reference(HWND control, HFONT font, const std::wstring& text, UINT prefix)
{
    RECT client = {};
    GetClientRect(control, &client);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    // The negative height makes the DIB top-down, so row 0 is the top row, matching the order of
    // the window's pixels.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    // Background fill and text background both use the menu colour, the same colour the test
    // window is filled with.
    FillRect(memory, &client, GetSysColorBrush(COLOR_MENU));
    SetBkColor(memory, GetSysColor(COLOR_MENU));
    HGDIOBJ oldFont = SelectObject(memory, font);
    DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &client, DT_WORDBREAK | prefix);
    // Flushes batched GDI drawing so the bits hold the text before they are copied.
    GdiFlush();
    const DWORD* pixels = static_cast<const DWORD*>(bits);
    // Pixels in row-major order; for a 300 x 60 client area that is 18000 values.
    std::vector<DWORD> result(pixels, pixels + client.right * client.bottom);
    // Keeps only the colour bytes, since the top byte of a 32-bit BI_RGB pixel carries no colour;
    // the captured window pixels are masked the same way.
    for (DWORD& pixel : result)
        pixel &= 0x00FFFFFF;
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return result;
}

TEST(FontStatic, DrawsItsOwnFontWithTheAmpersandAsItIs)
{
    EnableControlContainer();
    FontStaticWindow window;
    // 120 is expected to give 12 points: at 96 dpi that is -MulDiv(12, 96, 72) = -16 pixels in
    // lfHeight.
    ASSERT_TRUE(window.text.SetFont(120, L"Arial"));
    LOGFONTW font = {};
    ASSERT_TRUE(GetObjectW(window.text.GetOwnFont(), sizeof(font), &font));
    EXPECT_EQ(L"Arial", std::wstring(font.lfFaceName));
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(-MulDiv(12, dpi, 72), font.lfHeight) << "12 points on this screen";

    // With prefix processing DrawText underlines the letter after a single "&" and turns "&&" into
    // one "&"; with DT_NOPREFIX both appear as written, so the two drawings differ.
    const std::wstring text = L"Fish & Chips && more";
    window.text.SetText(text);
    // Gives the static time to repaint with its new text before the pixels are captured.
    PumpFor(300);
    std::vector<DWORD> shown = WindowPixels(window.text.GetHandle());
    for (DWORD& pixel : shown)
        pixel &= 0x00FFFFFF;
    std::vector<DWORD> plain = Reference(window.text.GetHandle(), window.text.GetOwnFont(), text, DT_NOPREFIX);
    std::vector<DWORD> prefixed = Reference(window.text.GetHandle(), window.text.GetOwnFont(), text, 0);
    // Both pictures must cover the same client area, or the comparison below means nothing.
    ASSERT_EQ(plain.size(), shown.size());
    EXPECT_NE(plain, prefixed) << "the two drawings must differ for the test to tell them apart";
    EXPECT_TRUE(shown == plain) << "drawn without prefix processing, in its own font";

    // After ReleaseFont the static no longer reports a font of its own.
    window.text.ReleaseFont();
    EXPECT_EQ(nullptr, window.text.GetOwnFont());
}

} // namespace
