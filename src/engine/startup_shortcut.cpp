#include "engine/startup_shortcut.h"

#include "framework/files.h"
#include "platform/os_version.h"

#include <windows.h>
#include <shlobj.h>

namespace {

const wchar_t kShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const wchar_t kShortcutName[] = L"RODEVaro";

// The shell records a folder there only once something has asked it for the folder: without the
// record it is asked directly. False when the key cannot be opened or the shell knows no folder.
bool RecordedStartupFolder(std::wstring& folder)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    wchar_t recorded[MAX_PATH + 1] = {};
    DWORD bytes = MAX_PATH * sizeof(wchar_t);
    LONG result = RegQueryValueExW(key, L"Startup", nullptr, nullptr, reinterpret_cast<BYTE*>(recorded), &bytes);
    RegCloseKey(key);
    if (result == ERROR_SUCCESS && recorded[0]) {
        folder = recorded;
        return true;
    }
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_STARTUP, nullptr, SHGFP_TYPE_CURRENT, recorded)))
        return false;
    folder = recorded;
    return true;
}

bool SaveShortcut(const std::wstring& linkPath, const std::wstring& target)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    link->SetPath(target.c_str());
    link->SetArguments(L"/auto");
    link->SetDescription(kShortcutName);
    IPersistFile* file = nullptr;
    bool saved = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                 SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
    if (file)
        file->Release();
    link->Release();
    return saved;
}

bool SameBytes(const std::wstring& one, const std::wstring& other)
{
    std::string first, second;
    return ReadWholeFile(one, first) && ReadWholeFile(other, second) && first == second;
}

// Saved aside in the temporary folder, then moved over the shortcut in one step: a cut during the
// save leaves the old shortcut whole, and an unchanged shortcut is not written at all.
bool ReplaceShortcut(const std::wstring& linkPath, const std::wstring& target)
{
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length > MAX_PATH)
        return false;
    const std::wstring pending = std::wstring(temp) + kShortcutName + L".lnk";
    bool saved = SaveShortcut(pending, target);
    if (saved && SameBytes(pending, linkPath)) {
        DeleteFileW(pending.c_str());
        return true;
    }
    saved = saved && MoveOver(pending, linkPath);
    if (!saved)
        DeleteFileW(pending.c_str());
    return saved;
}

} // namespace

std::wstring StartupFolder(int osType)
{
    std::wstring recorded;
    if (RecordedStartupFolder(recorded))
        return recorded;
    return IsNTFamily(osType) ? L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Startup"
                              : L"C:\\WINDOWS\\Start Menu\\Programs\\Startup";
}

std::wstring StartupShortcutPath(int osType)
{
    return StartupFolder(osType) + L"\\" + kShortcutName + L".lnk";
}

bool CreateStartupShortcut(const StartRecord& start, const MachineRecord& machine)
{
    // Under /NORESTART the caller starts the program again after its restart.
    if (start.m_bNoRestart)
        return false;
    std::wstring linkPath = StartupShortcutPath(machine.m_nOSType);
    HRESULT initialised = CoInitialize(nullptr);
    if (initialised != S_OK) {
        // Already initialised here: balance the count and leave the thread as it was.
        if (SUCCEEDED(initialised))
            CoUninitialize();
        return false;
    }
    bool saved = ReplaceShortcut(linkPath, start.m_strCDExePath);
    CoUninitialize();
    return saved;
}

bool DeleteStartupShortcut(const MachineRecord& machine)
{
    return DeleteFileW(StartupShortcutPath(machine.m_nOSType).c_str()) != FALSE;
}
