/*
 * Reaches the firmware interface through one of two devices, chosen once by ChooseFirmwareAccess
 * and kept in g_accessMethod. Each call builds a little-endian block for the chosen device, sends
 * it with DeviceIoControl on a freshly opened handle and reads back a status word. When the driver
 * is missing it can be installed from the CD as a temporary kernel service, whose handle stays in
 * g_driverService until UnloadFirmwareDriver stops and deletes it. A write is bracketed by an open
 * and a close.
 */
#include "platform/firmware.h"

#include "framework/files.h"
#include "framework/prompt.h"
#include "platform/os_version.h"

#include <windows.h>

#include <string>

namespace {

const wchar_t kDriverDevice[] = L"\\\\.\\fwiface$port";
const wchar_t kHotKeyDevice[] = L"\\\\.\\QHKEY";
const DWORD kDriverControl = 0xC3502800;
const DWORD kHotKeyControl = 0x222880;
const wchar_t kDriverFile[] = L"FWIFACE.SYS";
const wchar_t kServiceName[] = L"fwifacesvc";
const uint32_t kBootRegister = 285;
const uint32_t kChecksumSeed = 0xDEADBEEF;
const uint16_t kRequestSignature = 0xB2;
const size_t kDriverStatusOffset = 20;
const size_t kHotKeyStatusOffset = 0;
const DWORD kServiceStopWait = 2000;

// Read by Send on every call; while it is still FirmwareNotChosen, every call fails.
int g_accessMethod = FirmwareNotChosen;
SC_HANDLE g_driverService = nullptr;

struct CallCodes {
    uint32_t hotKey;
    uint32_t driver;
};

// Each call has one code per device; a value outside the three enumerators yields zeros.
CallCodes CodesOf(FirmwareCall call)
{
    switch (call) {
    case FirmwareCall::Open: return {0xF100, 0xF144};
    case FirmwareCall::Close: return {0xF200, 0xF244};
    case FirmwareCall::WriteBootRegister: return {0xF400, 0xF444};
    }
    return {0, 0};
}

uint32_t RegisterOf(FirmwareCall call) { return call == FirmwareCall::WriteBootRegister ? kBootRegister : 0; }

// Little-endian whatever the host order: 0xF444 becomes the bytes 44 F4 00 00.
void Put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const uint8_t* at)
{
    // The top byte is widened first, so a shift into bit 31 stays unsigned.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint32_t Checksum(const DriverRequest& block)
{
    uint32_t r = 1;
    // uint32_t arithmetic wraps on overflow, so the running value is defined for any block
    // contents.
    for (uint8_t b : block)
        r = r + (~r ^ (r * b));
    return r;
}

bool DeviceOpens(const wchar_t* device)
{
    // Opened read-only and closed at once; success shows only that the device can be opened.
    HANDLE handle = CreateFileW(device, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

bool DriverInstalledInWindows()
{
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    // Zero means failure; a length above 255, which includes the larger size reported when
    // MAX_PATH is too small, is rejected.
    if (length == 0 || length > 255)
        return false;
    std::wstring path = folder;
    if (path.back() != L'\\')
        path += L'\\';
    path += L"SYSTEM32\\DRIVERS\\";
    return FileExists(path + kDriverFile);
}

// The firmware's status word reports success when its second byte is zero.
bool StatusSucceeded(uint32_t status) { return (status & 0xFF00) == 0; }

template <size_t N>
bool SendBlock(const wchar_t* device, DWORD control, std::array<uint8_t, N> request, size_t statusOffset)
{
    HANDLE handle = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    std::array<uint8_t, N> reply = {};
    // The status slot starts as all ones, which StatusSucceeded rejects, so a reply that never
    // fills it counts as failure.
    Put32(&reply[statusOffset], 0xFFFFFFFF);
    DWORD returned = 0;
    bool sent = DeviceIoControl(handle, control, request.data(), N, reply.data(), N, &returned, nullptr);
    CloseHandle(handle);
    return sent && StatusSucceeded(Get32(&reply[statusOffset]));
}

bool Send(FirmwareCall call, uint32_t value)
{
    switch (g_accessMethod) {
    case FirmwareNothingToDo: return true;
    case FirmwareViaHotKey:
        return SendBlock(kHotKeyDevice, kHotKeyControl, BuildRegisterBlock(call, value), kHotKeyStatusOffset);
    case FirmwareViaDriver:
        return SendBlock(kDriverDevice, kDriverControl, BuildDriverRequest(call, value), kDriverStatusOffset);
    // NoAccess, DriverNeeded and NotChosen make every call fail.
    default: return false;
    }
}

void StopAndDelete(SC_HANDLE service)
{
    SERVICE_STATUS status = {};
    // A status that cannot be read is treated as running, so a stop is sent anyway; the fixed
    // pause gives it time before deletion.
    if (!QueryServiceStatus(service, &status) || status.dwCurrentState != SERVICE_STOPPED) {
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        Sleep(kServiceStopWait);
    }
    DeleteService(service);
}

// A service left by an earlier run would hold on to an old driver path.
void RemoveLeftService()
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager)
        return;
    if (SC_HANDLE left = OpenServiceW(manager, kServiceName, SERVICE_ALL_ACCESS)) {
        StopAndDelete(left);
        CloseServiceHandle(left);
    }
    CloseServiceHandle(manager);
}

// Creates and starts the driver service, keeping its handle; returns the system error, 0 on success.
DWORD InstallAndStart(const std::wstring& image)
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
    if (!manager)
        return GetLastError();
    SC_HANDLE created = CreateServiceW(manager, kServiceName, kServiceName, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                       SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    // A service that already exists counts as success and is opened below; any other creation
    // error becomes the result.
    DWORD error = created || GetLastError() == ERROR_SERVICE_EXISTS ? ERROR_SUCCESS : GetLastError();
    if (created)
        CloseServiceHandle(created);
    if (error == ERROR_SUCCESS) {
        // The handle stays in g_driverService once opened, even if starting then fails, so
        // UnloadFirmwareDriver still stops and deletes the service.
        g_driverService = OpenServiceW(manager, kServiceName, SERVICE_ALL_ACCESS);
        if (!g_driverService || !StartServiceW(g_driverService, 0, nullptr))
            error = GetLastError();
    }
    CloseServiceHandle(manager);
    return error;
}

void ShowSystemError(DWORD error)
{
    // An unknown code leaves text null, and an empty message is shown.
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0,
                   nullptr);
    Prompt(text ? text : L"", MB_OK | MB_ICONINFORMATION);
    LocalFree(text);
}

} // namespace

int& FirmwareAccessMethod() { return g_accessMethod; }

int ChooseFirmwareAccess(int osCode)
{
    // Windows 95 needs nothing. 98 and ME use the hot-key device when it opens and otherwise need
    // nothing. 2000, XP and 32-bit Vista fall back to loading the driver. NT uses the driver only
    // when its file and device are both present. Codes without a case, including 3.1, 64-bit Vista
    // and both Windows 7 codes, get no access.
    switch (osCode) {
    case OSWin95: g_accessMethod = FirmwareNothingToDo; break;
    case OSWin98:
    case OSWinME: g_accessMethod = DeviceOpens(kHotKeyDevice) ? FirmwareViaHotKey : FirmwareNothingToDo; break;
    case OSWin2000:
    case OSWinXP:
    case OSVista32: g_accessMethod = DeviceOpens(kHotKeyDevice) ? FirmwareViaHotKey : FirmwareDriverNeeded; break;
    case OSWinNT:
        g_accessMethod =
            DriverInstalledInWindows() && DeviceOpens(kDriverDevice) ? FirmwareViaDriver : FirmwareDriverNeeded;
        break;
    default: g_accessMethod = FirmwareNoAccess; break;
    }
    return g_accessMethod;
}

DriverRequest BuildDriverRequest(FirmwareCall call, uint32_t value)
{
    // Layout: checksum at 0, signature at 4 and 5, call code at 20, register at 24, value at 28,
    // every other byte zero. The status comes back at 20, over the call code.
    DriverRequest block = {};
    // The seed fills the first word while the checksum runs over all 72 bytes, and is then
    // overwritten by the result, so these steps keep this order.
    Put32(&block[0], kChecksumSeed);
    block[4] = kRequestSignature & 0xFF;
    block[5] = kRequestSignature >> 8;
    Put32(&block[20], CodesOf(call).driver);
    Put32(&block[24], RegisterOf(call));
    Put32(&block[28], value);
    Put32(&block[0], Checksum(block));
    return block;
}

RegisterBlock BuildRegisterBlock(FirmwareCall call, uint32_t value)
{
    // Layout: call code at 0, register at 4, value at 8, the rest zero; the status comes back at
    // offset 0.
    RegisterBlock block = {};
    Put32(&block[0], CodesOf(call).hotKey);
    Put32(&block[4], RegisterOf(call));
    Put32(&block[8], value);
    return block;
}

bool FirmwareOpen() { return Send(FirmwareCall::Open, 0); }
bool FirmwareClose() { return Send(FirmwareCall::Close, 0); }

// A failed open sends nothing more; after a successful open, the close is sent whether or not the
// write worked, and its result is ignored.
bool FirmwareWriteBootRegister(uint32_t value)
{
    if (!FirmwareOpen())
        return false;
    bool written = Send(FirmwareCall::WriteBootRegister, value);
    FirmwareClose();
    return written;
}

bool LoadFirmwareDriver(int osType, const std::wstring& cdRoot)
{
    // Only codes 6 to 10 pass: XP, both Vista and both Windows 7 codes.
    if (osType < OSWinXP || osType > OSWin7_64)
        return false;
    std::wstring driver = cdRoot + L"\\" + kDriverFile;
    if (!FileExists(driver))
        return false;
    wchar_t shortPath[MAX_PATH] = {};
    DWORD length = GetShortPathNameW(driver.c_str(), shortPath, MAX_PATH);
    RemoveLeftService();
    DWORD error = InstallAndStart(length > 0 && length < MAX_PATH ? shortPath : driver);
    // A missing file is not shown; any other failure is.
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
        ShowSystemError(error);
    return error == ERROR_SUCCESS;
}

void UnloadFirmwareDriver()
{
    if (!g_driverService)
        return;
    StopAndDelete(g_driverService);
    CloseServiceHandle(g_driverService);
    g_driverService = nullptr;
}

bool FirmwareDriverLoaded() { return g_driverService != nullptr; }
