/*
 * Keeps a chain of application objects: each constructor makes itself current and its destructor
 * restores the one before. Run derives the executable name, help path and default title from the
 * module path, then calls InitInstance and turns anything thrown into a prompt and an exit code.
 */
#include "framework/win_app.h"

#include "framework/files.h"
#include "framework/prompt.h"

#include <exception>

namespace {
CWinApp* g_current = nullptr;

std::wstring ModulePath(HINSTANCE instance)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(instance, &path[0], static_cast<DWORD>(path.size()));
        // A result equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call repeats.
        if (length < path.size()) {
            path.resize(length);
            return PlainPath(path);
        }
        path.resize(path.size() * 2);
    }
}
} // namespace

CWinApp::CWinApp() : m_previous(g_current) { g_current = this; }

CWinApp::~CWinApp()
{
    // Only the current object restores its predecessor; destroying another one leaves g_current
    // alone.
    if (g_current == this)
        g_current = m_previous;
}

CWinApp* CWinApp::Current() { return g_current; }

int CWinApp::Run(HINSTANCE instance, const wchar_t* commandLine)
{
    m_hInstance = instance;
    m_strCmdLine = commandLine ? commandLine : L"";
    std::wstring path = ModulePath(instance);
    size_t slash = path.find_last_of(L"\\/");
    size_t dot = path.find_last_of(L'.');
    // A dot inside a folder name is not an extension. Example: for C:\a.b\Setup the dot comes
    // before the last slash, so the name is Setup and the help path is C:\a.b\Setup.HLP.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        dot = path.size();
    size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    m_strExeName = path.substr(nameStart, dot - nameStart);
    m_strHelpPath = path.substr(0, dot) + L".HLP";
    // A title set before Run is kept; otherwise message boxes use the executable name.
    if (m_strTitle.empty())
        m_strTitle = m_strExeName;
    try {
        InitInstance();
    } catch (const std::exception& e) {
        PromptUnexpectedError(e.what());
        return ExitCode(true);
    } catch (...) {
        PromptUnexpectedError("unknown exception");
        return ExitCode(true);
    }
    return ExitCode(false);
}
