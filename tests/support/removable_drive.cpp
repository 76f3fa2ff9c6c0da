#include "support/removable_drive.h"

#include "support/window_driver.h"

#include <windows.h>

namespace {

const wchar_t kDrivesKey[] = L"Software\\Wine\\Drives";
const wchar_t kDriveValue[] = L"a:";
const wchar_t kFloppy[] = L"floppy";

// The Linux path of an existing Windows path (Wine's own conversion); empty when there is none.
std::wstring UnixPath(const std::wstring& path)
{
    using ToUnix = char*(CDECL*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unixPath = toUnix ? toUnix(path.c_str()) : nullptr;
    if (!unixPath)
        return std::wstring();
    std::string bytes = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return std::wstring(bytes.begin(), bytes.end());
}

// The prefix's drive links: C:\ is "<prefix>/dosdevices/c:/".
std::wstring DriveLinkA()
{
    std::wstring cLink = UnixPath(L"C:\\");
    size_t at = cLink.rfind(L"c:");
    return at == std::wstring::npos ? std::wstring() : cLink.substr(0, at) + L"a:";
}

// Wine starts Linux programs too: the drive link is a Linux symbolic link.
void RunLinuxCommand(std::wstring commandLine)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return;
    WaitForSingleObject(process.hProcess, kDriverTimeout);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

bool SetDriveType(bool floppy)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDrivesKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    LONG result = floppy ? RegSetValueExW(key, kDriveValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(kFloppy),
                                          sizeof(kFloppy))
                         : RegDeleteValueW(key, kDriveValue);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

} // namespace

RemovableDriveA::RemovableDriveA(const std::wstring& folder) : folder_(folder) { Insert(); }

RemovableDriveA::~RemovableDriveA()
{
    Eject();
    SetDriveType(false);
}

bool RemovableDriveA::Insert()
{
    SetDriveType(true);
    RunLinuxCommand(L"/bin/ln -sfn " + Quoted(UnixPath(folder_)) + L" " + Quoted(DriveLinkA()));
    return WaitUntil(Ready);
}

bool RemovableDriveA::Eject()
{
    RunLinuxCommand(L"/bin/rm -f " + Quoted(DriveLinkA()));
    return WaitUntil([] { return GetDriveTypeW(L"A:\\") == DRIVE_NO_ROOT_DIR; });
}

bool RemovableDriveA::Ready() { return GetDriveTypeW(L"A:\\") == DRIVE_REMOVABLE; }
