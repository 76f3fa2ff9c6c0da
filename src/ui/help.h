#pragma once
// Context help: the help file the program's help path names ("install.chm", or "Install2.chm"
// in drive-C mode), opened at its table of contents through the HTML Help component.
#include <windows.h>

#include <string>
#include <vector>

// The HTML Help entry point, looked up once in the first library of a list that loads and
// exports it. A failed lookup is remembered: every later request does nothing.
class CHtmlHelp {
public:
    explicit CHtmlHelp(std::vector<std::wstring> libraries) : libraries_(std::move(libraries)) {}
    CHtmlHelp(const CHtmlHelp&) = delete;
    CHtmlHelp& operator=(const CHtmlHelp&) = delete;

    // Opens `helpFile` at its table of contents, owned by no window; the help window, or null
    // when there is no help component or it opened nothing.
    HWND DisplayContents(const std::wstring& helpFile);
    // True once the entry point has been found.
    bool Available();

private:
    using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

    std::vector<std::wstring> libraries_;
    bool lookedUp_ = false;
    HtmlHelpFunction entry_ = nullptr;
};

// Where the HTML Help component is: the library registered for the HTML Help control's class,
// then "hhctrl.ocx" from the system folder.
std::vector<std::wstring> HtmlHelpLibraries();

// The process's HTML Help, looked up in HtmlHelpLibraries() on first use.
CHtmlHelp& ProcessHtmlHelp();

// Opens the running program's help file at its table of contents; the help window or null.
HWND OpenHelpContents();
