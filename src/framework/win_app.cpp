#include "framework/win_app.h"

#include "framework/prompt.h"

#include <cwchar>
#include <exception>
#include <initializer_list>

namespace {
CWinApp* g_current = nullptr;

bool StartsNoCase(const std::wstring& text, const wchar_t* prefix)
{
    size_t length = wcslen(prefix);
    return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

// The path in the form every other call takes. A program started from a share may see its own
// path as "\\?\UNC\server\share\...", and under Wine as "UNC\server\share\...": both become
// "\\server\share\...". "\\?\C:\..." becomes "C:\...".
std::wstring PlainPath(std::wstring path)
{
    for (const wchar_t* prefix : {L"\\\\?\\", L"\\??\\"}) {
        if (StartsNoCase(path, prefix)) {
            path.erase(0, wcslen(prefix));
            break;
        }
    }
    return StartsNoCase(path, L"UNC\\") ? L"\\\\" + path.substr(4) : path;
}

std::wstring ModulePath(HINSTANCE instance)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(instance, &path[0], static_cast<DWORD>(path.size()));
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
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        dot = path.size();
    size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    m_strExeName = path.substr(nameStart, dot - nameStart);
    m_strHelpPath = path.substr(0, dot) + L".HLP";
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
