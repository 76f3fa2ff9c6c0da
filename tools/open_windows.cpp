// Kit tool for scripts/try-cd: lists the windows left open on the desktop, so that a run that
// stopped on a message box can say which one and what it said. For each visible top-level
// window one line, "message box: <caption>" or "window <class>: <caption>"; for a message box then
// one line "text: <line>" per line of its text and "buttons: <labels>". UTF-8 on standard
// output; exit code: the number of message boxes.
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring WindowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// A message box's text is the static control the system gives this number.
const int kMessageBoxTextId = 0xFFFF;

struct Dialog {
    std::vector<std::wstring> texts;
    std::wstring buttons;
    bool messageBox = false;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM param)
{
    Dialog& dialog = *reinterpret_cast<Dialog*>(param);
    if (!IsWindowVisible(child))
        return TRUE;
    std::wstring name = ClassOf(child);
    std::wstring text = WindowText(child);
    if (text.empty())
        return TRUE;
    if (GetDlgCtrlID(child) == kMessageBoxTextId)
        dialog.messageBox = true;
    if (_wcsicmp(name.c_str(), L"Static") == 0)
        dialog.texts.push_back(text);
    else if (_wcsicmp(name.c_str(), L"Button") == 0)
        dialog.buttons += (dialog.buttons.empty() ? L"" : L", ") + text;
    return TRUE;
}

struct Listing {
    std::wstring out;
    int messageBoxes = 0;
};

void AddLines(std::wstring& out, const std::wstring& prefix, const std::wstring& text)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!line.empty())
            out += prefix + line + L"\n";
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
}

BOOL CALLBACK ListWindow(HWND window, LPARAM param)
{
    Listing& listing = *reinterpret_cast<Listing*>(param);
    std::wstring name = ClassOf(window);
    std::wstring caption = WindowText(window);
    if (!IsWindowVisible(window) || (caption.empty() && name != L"#32770"))
        return TRUE;
    if (name != L"#32770") {
        listing.out += L"window " + name + L": " + caption + L"\n";
        return TRUE;
    }
    Dialog dialog;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog.messageBox) {
        listing.out += L"window " + name + L": " + caption + L"\n";
        return TRUE;
    }
    ++listing.messageBoxes;
    listing.out += L"message box: " + caption + L"\n";
    for (const std::wstring& text : dialog.texts)
        AddLines(listing.out, L"text: ", text);
    if (!dialog.buttons.empty())
        listing.out += L"buttons: " + dialog.buttons + L"\n";
    return TRUE;
}

} // namespace

int wmain()
{
    Listing listing;
    EnumWindows(ListWindow, reinterpret_cast<LPARAM>(&listing));
    int size = WideCharToMultiByte(CP_UTF8, 0, listing.out.data(), static_cast<int>(listing.out.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, listing.out.data(), static_cast<int>(listing.out.size()), &bytes[0], size, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return listing.messageBoxes;
}
