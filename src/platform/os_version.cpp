/*
 * Turns the running Windows version and the processor width into OSCode values and display names.
 * QueryBitness's result feeds QueryOSCode, which needs it to tell the 32- and 64-bit Vista and
 * Windows 7 codes apart; both system queries go through Overrides(). The rest only maps or groups
 * codes.
 */
#include "platform/os_version.h"

#include "framework/overrides.h"

#include <windows.h>

std::vector<std::wstring> OSNameTable()
{
    // Twelve names in OSCode order; index 11, the value of OSUnknown, is "Any OS".
    return {L"Windows 31", L"Windows 95", L"Windows 98", L"Windows NT", L"Windows 2000", L"Windows ME",
            L"Windows XP", L"Windows Vista 32", L"Windows Vista 64", L"Windows 7 (32-bit)",
            L"Windows 7 (64-bit)", L"Any OS"};
}

std::wstring QueryBitness()
{
    SYSTEM_INFO info = {};
    Overrides().getNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64: return L"64";
    case PROCESSOR_ARCHITECTURE_INTEL: return L"32";
    default: return L"";
    }
}

namespace {

int Windows9xCode(const OSVERSIONINFOW& v)
{
    // 95 reports 4.0, 98 reports 4.10 and ME 4.90, so a sum of 4 gives 95, 94 gives ME, and 14
    // gives 98 when the build's low word is below 3000.
    DWORD sum = v.dwMajorVersion + v.dwMinorVersion;
    if (sum < 14)
        return OSWin95;
    if (sum == 14 && LOWORD(v.dwBuildNumber) < 3000)
        return OSWin98;
    return OSWinME;
}

int NTCode(const OSVERSIONINFOW& v, bool is32)
{
    if (v.dwMajorVersion < 5)
        return OSWinNT;
    if (v.dwMajorVersion == 5)
        return v.dwMinorVersion == 0 ? OSWin2000 : v.dwMinorVersion == 1 ? OSWinXP : OSUnknown;
    if (v.dwMajorVersion == 6) {
        // Any 6.x other than 6.0 maps to a Windows 7 code.
        if (v.dwMinorVersion == 0)
            return is32 ? OSVista32 : OSVista64;
        return is32 ? OSWin7_32 : OSWin7_64;
    }
    return OSUnknown;
}

} // namespace

int QueryOSCode(const std::wstring& bitness)
{
    OSVERSIONINFOW v = {};
    v.dwOSVersionInfoSize = sizeof(v);
    if (!Overrides().getVersionEx(&v))
        return OSUnknown;
    switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return OSWin31;
    case VER_PLATFORM_WIN32_WINDOWS: return Windows9xCode(v);
    // Anything but "32", including an empty bitness, picks the 64-bit codes.
    case VER_PLATFORM_WIN32_NT: return NTCode(v, bitness == L"32");
    default: return OSUnknown;
    }
}

std::wstring QueryOSDisplayName(int osCode, const std::wstring& bitness)
{
    if (osCode == OSWinXP)
        return L"Windows XP";
    bool vista = osCode == OSVista32 || osCode == OSVista64;
    bool seven = osCode == OSWin7_32 || osCode == OSWin7_64;
    if (!vista && !seven)
        return L"Unknown OS";
    if (bitness == L"32")
        return vista ? L"Windows Vista 32" : L"Windows 7 (32-bit)";
    if (bitness == L"64")
        return vista ? L"Windows Vista 64" : L"Windows 7 (64-bit)";
    // An empty or unknown bitness gives the name without a width.
    return vista ? L"Windows Vista" : L"Windows 7";
}

bool IsNTFamily(int osCode)
{
    // ME (5) falls between 2000 and XP in the numbering, so the range starts at XP.
    return osCode == OSWinNT || osCode == OSWin2000 || (osCode >= OSWinXP && osCode <= OSWin7_64);
}

bool IsVistaOrWindows7(int osCode) { return osCode >= OSVista32 && osCode <= OSWin7_64; }
