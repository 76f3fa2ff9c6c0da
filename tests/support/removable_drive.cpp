#include "support/removable_drive.h"

#include "support/window_driver.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

namespace {

// Wine's drive manager defines a drive letter for a Linux folder (and removes it when no folder
// is given). The request is a fixed part followed by the folder's Linux path, 8-bit, at
// `mountPointOffset`.
const wchar_t kDriveManager[] = L"\\\\.\\MountPointManager";
const DWORD kDefineLinuxDrive = CTL_CODE(0x6d, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

struct DefineLinuxDrive {
    ULONG size;
    ULONG type;  // DRIVE_REMOVABLE, ...
    ULONG fsType;
    DWORD serial;
    ULONGLONG linuxDevice;
    WCHAR letter;
    USHORT mountPointOffset;  // 0: remove the drive
    USHORT deviceOffset;
    USHORT labelOffset;
};

// The Linux path of an existing Windows path (Wine's own conversion); empty when there is none.
std::string LinuxPath(const std::wstring& path)
{
    using ToLinux = char*(CDECL*)(const wchar_t*);
    auto toLinux = reinterpret_cast<ToLinux>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* linuxPath = toLinux ? toLinux(path.c_str()) : nullptr;
    if (!linuxPath)
        return std::string();
    std::string result = linuxPath;
    HeapFree(GetProcessHeap(), 0, linuxPath);
    return result;
}

// An empty folder removes the drive.
bool RequestDrive(wchar_t letter, unsigned type, const std::string& linuxFolder)
{
    std::vector<char> request(sizeof(DefineLinuxDrive) + linuxFolder.size() + 1, '\0');
    auto* define = reinterpret_cast<DefineLinuxDrive*>(request.data());
    define->size = static_cast<ULONG>(request.size());
    define->letter = letter;
    if (!linuxFolder.empty()) {
        define->type = type;
        define->mountPointOffset = sizeof(DefineLinuxDrive);
        memcpy(request.data() + sizeof(DefineLinuxDrive), linuxFolder.c_str(), linuxFolder.size());
    }
    HANDLE manager = CreateFileW(kDriveManager, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE)
        return false;
    DWORD returned = 0;
    BOOL done = DeviceIoControl(manager, kDefineLinuxDrive, request.data(), static_cast<DWORD>(request.size()),
                                nullptr, 0, &returned, nullptr);
    CloseHandle(manager);
    return done != FALSE;
}

} // namespace

bool DefineWineDrive(wchar_t letter, unsigned type, const std::wstring& folder)
{
    if (folder.empty())
        return RequestDrive(letter, type, std::string());
    std::string linuxFolder = LinuxPath(folder);
    return !linuxFolder.empty() && RequestDrive(letter, type, linuxFolder);
}

RemovableDriveA::RemovableDriveA(const std::wstring& folder) : folder_(folder) { Insert(); }

RemovableDriveA::~RemovableDriveA() { Eject(); }

bool RemovableDriveA::Insert()
{
    return DefineWineDrive(L'a', DRIVE_REMOVABLE, folder_) && WaitUntil(Ready);
}

bool RemovableDriveA::Eject()
{
    return DefineWineDrive(L'a', DRIVE_REMOVABLE, L"") &&
           WaitUntil([] { return GetFileAttributesW(L"A:\\") == INVALID_FILE_ATTRIBUTES; });
}

bool RemovableDriveA::Ready()
{
    return GetDriveTypeW(L"A:\\") == DRIVE_REMOVABLE && GetFileAttributesW(L"A:\\") != INVALID_FILE_ATTRIBUTES;
}
