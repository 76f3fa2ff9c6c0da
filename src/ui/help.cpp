/*
 * Finds the HTML Help entry point by loading each full-path library of a list in turn and keeping
 * the first one that exports HtmlHelpW. It then uses that entry point to open a help file at its
 * table of contents. Each CHtmlHelp does the lookup once. ProcessHtmlHelp keeps a single instance
 * for the process, built from the registered server path and the system folder's hhctrl.ocx, and
 * OpenHelpContents gives it the application's help path.
 */
#include "ui/help.h"

#include "framework/win_app.h"

namespace {

const wchar_t kHtmlHelpServerKey[] = L"CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
const UINT kDisplayTableOfContents = 1;  // HH_DISPLAY_TOC

std::wstring RegisteredHtmlHelpServer()
{
    wchar_t path[MAX_PATH] = {};
    DWORD bytes = sizeof(path);
    // The buffer size is passed in bytes. A missing value, or one that is not a string, gives an
    // empty path, which IsFullPath then rejects.
    if (RegGetValueW(HKEY_CLASSES_ROOT, kHtmlHelpServerKey, nullptr, RRF_RT_REG_SZ, nullptr,
                     path, &bytes) != ERROR_SUCCESS)
        return std::wstring();
    return path;
}

std::wstring SystemFolderFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // Zero means failure, and MAX_PATH or more means the folder did not fit; either one gives an
    // empty path.
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return std::wstring(folder) + L"\\" + name;
}

bool IsFullPath(const std::wstring& path)
{
    // Accepts "X:\..." or a "\\..." share name; empty or relative entries fail both tests.
    bool drive = path.size() > 2 && path[1] == L':' && path[2] == L'\\';
    bool share = path.compare(0, 2, L"\\\\") == 0;
    return drive || share;
}

} // namespace

bool CHtmlHelp::Available()
{
    if (lookedUp_)
        return entry_ != nullptr;
    // This is set before the search, so a search that fails is never run again.
    lookedUp_ = true;
    for (const std::wstring& library : libraries_) {
        // A full path only: the program runs from the temporary folder, where anyone may put a DLL.
        if (!IsFullPath(library))
            continue;
        // With a full path, this flag makes the library's own dependencies resolve from its
        // folder.
        HMODULE module = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module)
            continue;
        entry_ = reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpW")));
        if (entry_)
            return true;
        // Only libraries without the export are freed; the one that is kept is not freed here.
        FreeLibrary(module);
    }
    return false;
}

HWND CHtmlHelp::DisplayContents(const std::wstring& helpFile)
{
    if (!Available())
        return nullptr;
    return entry_(nullptr, helpFile.c_str(), kDisplayTableOfContents, 0);
}

std::vector<std::wstring> HtmlHelpLibraries()
{
    return {RegisteredHtmlHelpServer(), SystemFolderFile(L"hhctrl.ocx")};
}

CHtmlHelp& ProcessHtmlHelp()
{
    static CHtmlHelp help(HtmlHelpLibraries());
    return help;
}

HWND OpenHelpContents() { return ProcessHtmlHelp().DisplayContents(CWinApp::Current()->m_strHelpPath); }
