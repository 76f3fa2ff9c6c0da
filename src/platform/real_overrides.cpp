// The replaceable calls' real entries: the platform's own queries among them, so the table's
// declaration stays below the platform while its defaults come from it.
#include "framework/overrides.h"

#include "platform/firmware.h"
#include "platform/machine_identity.h"

namespace {

int RealMessageBox(const std::wstring& text, const std::wstring& caption, UINT type)
{
    return MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), type);
}

BOOL RealGetVersionEx(OSVERSIONINFOW* info)
{
    return GetVersionExW(info);
}

// Looked up at run time: a 32-bit view of a 64-bit system must not pass for a 32-bit system,
// and very old systems lack the call.
void RealGetNativeSystemInfo(SYSTEM_INFO* info)
{
    using NativeInfoFn = void(WINAPI*)(SYSTEM_INFO*);
    auto native = reinterpret_cast<NativeInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo")));
    if (native)
        native(info);
    else
        GetSystemInfo(info);
}

BOOL RealInitiateSystemShutdown(LPWSTR machine, LPWSTR message, DWORD timeoutSeconds, BOOL force, BOOL reboot)
{
    return InitiateSystemShutdownW(machine, message, timeoutSeconds, force, reboot);
}

DWORD RealGetFileAttributes(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str());
}

const SystemOverrides kReal = {RealMessageBox, RealGetVersionEx, RealGetNativeSystemInfo, QueryMachineIdentity,
                               ExitWindowsEx, RealInitiateSystemShutdown, RealGetFileAttributes,
                               FirmwareWriteBootRegister};
SystemOverrides g_overrides = kReal;

} // namespace

SystemOverrides& Overrides() { return g_overrides; }
const SystemOverrides& RealOverrides() { return kReal; }
