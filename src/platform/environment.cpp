/*
 * Holds the process-level checks and preparations: administrator group membership and privileges
 * from the process token, a named mutex that lets one copy run at a time, folder creation, and the
 * setup image state in the registry. Only the single-instance handle is kept between calls, in
 * g_instance, from EnsureSingleInstance until ReleaseSingleInstance. The two token routines use
 * the Handle wrapper, so the token is closed on every return path.
 */
#include "platform/environment.h"

#include "framework/files.h"
#include "platform/os_version.h"

#include <windows.h>

#include <vector>

namespace {

const wchar_t kInstanceName[] = L"Corvane.KTLX.App";
// With kInstanceWait, six tries 500 ms apart make up the roughly three seconds a second copy
// waits.
const int kInstanceAttempts = 6;
const DWORD kInstanceWait = 500;
const int kWindowTextLength = 256;
// Capacity in characters of each lookup buffer; a longer account or domain name makes the lookup
// fail, and that group is skipped.
const DWORD kAccountNameLength = 80;
const int kFolderAttempts = 10;
const wchar_t kSysPrepFolder[] = L"C:\\SysPrep";
const wchar_t kImageStateKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup\\State";

// Marks this copy as the running one for as long as it is open.
HANDLE g_instance = nullptr;

class Handle {
public:
    Handle() = default;
    ~Handle()
    {
        if (h_)
            CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE* put() { return &h_; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_ = nullptr;
};

// Uses the two-call pattern: the first call has no buffer and fails, but reports the size needed;
// the second fills a buffer of exactly that size. A reported size of zero ends it with false.
bool ReadTokenGroups(HANDLE token, std::vector<BYTE>& buffer)
{
    DWORD size = 0;
    GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    if (size == 0)
        return false;
    buffer.assign(size, 0);
    return GetTokenInformation(token, TokenGroups, buffer.data(), size, &size) != FALSE;
}

bool AccountName(PSID sid, std::wstring& name)
{
    wchar_t account[kAccountNameLength] = {}, domain[kAccountNameLength] = {};
    DWORD accountLength = kAccountNameLength, domainLength = kAccountNameLength;
    SID_NAME_USE use;
    if (!LookupAccountSidW(nullptr, sid, account, &accountLength, domain, &domainLength, &use))
        return false;
    name = account;
    return true;
}

struct WindowSearch {
    const std::wstring& title;
    HWND found;
};

BOOL CALLBACK FindTitledWindow(HWND window, LPARAM param)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
    wchar_t text[kWindowTextLength] = {};
    GetWindowTextW(window, text, kWindowTextLength);
    if (std::wstring(text).find(search->title) == std::wstring::npos)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

bool IsAdministratorsGroupName(const std::wstring& name)
{
    // Compares the group's name, not its SID, and only these two spellings, exactly and
    // case-sensitively.
    return name == L"Administrators" || name == L"Administradores";
}

bool IsAdministrator()
{
    Handle token;
    std::vector<BYTE> buffer;
    // A failure to open the token or to read its groups counts as not being an administrator.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()) || !ReadTokenGroups(token.get(), buffer))
        return false;
    const TOKEN_GROUPS* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        std::wstring name;
        if (AccountName(groups->Groups[i].Sid, name) && IsAdministratorsGroupName(name))
            return true;
    }
    return false;
}

bool EnablePrivilege(const wchar_t* name)
{
    Handle token;
    TOKEN_PRIVILEGES privileges = {};
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put()) ||
        !LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid))
        return false;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // Success with ERROR_NOT_ALL_ASSIGNED means the token does not hold the privilege.
    return AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           GetLastError() == ERROR_SUCCESS;
}

// The name is tried at once: a first copy starts without delay, a second one still waits about
// three seconds in all before it gives way.
bool EnsureSingleInstance(const std::wstring& title)
{
    for (int attempt = 0; attempt < kInstanceAttempts; ++attempt) {
        // When the name already exists, CreateMutexW still returns a handle to that mutex, so it
        // is closed before waiting and does not keep the name alive for the other copy.
        HANDLE instance = CreateMutexW(nullptr, FALSE, kInstanceName);
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            // Left open on purpose: holding this handle is what keeps the name claimed until
            // ReleaseSingleInstance.
            g_instance = instance;
            return true;
        }
        CloseHandle(instance);
        Sleep(kInstanceWait);
    }
    WindowSearch search = {title, nullptr};
    EnumWindows(FindTitledWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found)
        SetForegroundWindow(search.found);
    return false;
}

void ReleaseSingleInstance()
{
    if (g_instance)
        CloseHandle(g_instance);
    g_instance = nullptr;
}

bool CreateFolderPath(const std::wstring& path)
{
    std::wstring attempt = path;
    // Walks up to the deepest existing ancestor, then back down one level per attempt. For
    // "C:\A\B" with only "C:\" present: the first try reports a missing path and cuts to "C:\A",
    // the second creates "C:\A", and the third creates "C:\A\B" and returns. Each missing level
    // costs about two attempts.
    for (int attempts = 0; attempts < kFolderAttempts; ++attempts) {
        if (!CreateDirectoryW(attempt.c_str(), nullptr)) {
            DWORD error = GetLastError();
            if (error == ERROR_PATH_NOT_FOUND) {
                size_t cut = attempt.find_last_of(L'\\');
                if (cut == std::wstring::npos)
                    return false;
                attempt.resize(cut);
                continue;
            }
            if (error != ERROR_ALREADY_EXISTS)
                return false;
        }
        // A file of that name is no folder.
        if (attempt == path)
            return FolderExists(path);
        // attempt.size() is the index of the separator after the part just made, so searching from
        // one past it takes the path up to the next separator, or all of it when none is left.
        attempt = path.substr(0, path.find(L'\\', attempt.size() + 1));
    }
    return false;
}

bool EnsureSysPrepFolder(int osType, bool ctoMode)
{
    if (osType != OSWinXP || !ctoMode)
        return false;
    return FolderExists(kSysPrepFolder) || CreateFolderPath(kSysPrepFolder);
}

bool SetImageState(int mode)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kImageStateKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    // Any mode other than the two named gives no value; the key is still opened and closed, and
    // the result is true with nothing written.
    const wchar_t* state = mode == ImageStateHold      ? L"IMAGE_STATE_SPECIALIZE_RESEAL_TO_AUDIT"
                           : mode == ImageStateRelease ? L"IMAGE_STATE_COMPLETE"
                                                       : nullptr;
    LONG result = ERROR_SUCCESS;
    if (state)
        result = RegSetValueExW(key, L"ImageState", 0, REG_SZ, reinterpret_cast<const BYTE*>(state),
                                static_cast<DWORD>((wcslen(state) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}
