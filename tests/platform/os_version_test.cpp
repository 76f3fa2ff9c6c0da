/*
 * Checks how the OS code, bitness and display name are worked out, by swapping the version and
 * native processor queries in `Overrides()` for fakes that return whatever the globals below hold.
 * `SetUp` installs the fakes and `TearDown` restores the real ones. `CodeFor` fills in one version
 * record and then calls `QueryOSCode`, so each table row is an independent lookup. The Wine test
 * instead runs a probe program in a process of its own and reads the first line it writes.
 */
#include "platform/os_version.h"

#include "framework/overrides.h"
#include "support/test_files.h"
#include "support/window_driver.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// The record `FakeVersion` copies out. `CodeFor` zeroes it before setting four fields, so every
// other field stays zero.
OSVERSIONINFOW g_version;
// Makes `FakeVersion` fail without touching its output. `SetUp` clears it so one test's failure
// does not carry into the next.
bool g_versionFails = false;
// Read by `FakeSystemInfo`. `SetUp` does not reset it, so it keeps the last value a test set.
WORD g_architecture = PROCESSOR_ARCHITECTURE_INTEL;

// Keeps the BOOL contract of the real query: on FALSE, `*info` is left as the caller had it.
BOOL FakeVersion(OSVERSIONINFOW* info)
{
    if (g_versionFails)
        return FALSE;
    *info = g_version;
    return TRUE;
}

// Zeroes every field first, so the processor architecture is the only value the code under test
// can see.
void FakeSystemInfo(SYSTEM_INFO* info)
{
    *info = SYSTEM_INFO();
    info->wProcessorArchitecture = g_architecture;
}

class OSIdentification : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These replacements last only until `TearDown` puts back `RealOverrides()`, so tests
        // without the fixture get the real queries.
        Overrides().getVersionEx = FakeVersion;
        Overrides().getNativeSystemInfo = FakeSystemInfo;
        g_versionFails = false;
    }
    void TearDown() override { Overrides() = RealOverrides(); }

    // Example: `(nt, 6, 1, 7600, L"64")` yields `OSWin7_64`, and the same version with `L"32"`
    // yields `OSWin7_32`.
    static int CodeFor(DWORD platform, DWORD major, DWORD minor, DWORD build, const std::wstring& bitness)
    {
        g_version = OSVERSIONINFOW();
        g_version.dwPlatformId = platform;
        g_version.dwMajorVersion = major;
        g_version.dwMinorVersion = minor;
        g_version.dwBuildNumber = build;
        return QueryOSCode(bitness);
    }
};

} // namespace

TEST_F(OSIdentification, CodeForEachVersion)
{
    // Rows of interest: 9x builds 1998 and 2222 give Windows 98, while a build whose low word is
    // 3000 gives ME, even with high bits set. An empty bitness selects the 64-bit code for Vista
    // and 7. Versions 5.2 and 10.0 give `OSUnknown`.
    const DWORD nt = VER_PLATFORM_WIN32_NT, w9x = VER_PLATFORM_WIN32_WINDOWS;
    struct Case {
        DWORD platform, major, minor, build;
        const wchar_t* bitness;
        int code;
    } cases[] = {
        {VER_PLATFORM_WIN32s, 3, 10, 0, L"32", OSWin31},
        {w9x, 4, 0, 950, L"32", OSWin95},
        {w9x, 4, 10, 1998, L"32", OSWin98},
        {w9x, 4, 10, 2222, L"32", OSWin98},          // Windows 98 Second Edition
        {w9x, 4, 10, 0x0A0A0BB8, L"32", OSWinME},    // build low word 3000
        {w9x, 4, 90, 3000, L"32", OSWinME},
        {nt, 4, 0, 1381, L"32", OSWinNT},
        {nt, 5, 0, 2195, L"32", OSWin2000},
        {nt, 5, 1, 2600, L"32", OSWinXP},
        {nt, 5, 2, 3790, L"32", OSUnknown},          // Server 2003, XP x64
        {nt, 6, 0, 6000, L"32", OSVista32},
        {nt, 6, 0, 6000, L"64", OSVista64},
        {nt, 6, 0, 6000, L"", OSVista64},            // Itanium
        {nt, 6, 1, 7600, L"32", OSWin7_32},
        {nt, 6, 1, 7600, L"64", OSWin7_64},
        {nt, 6, 2, 9200, L"32", OSWin7_32},          // Windows 8 counts as Windows 7
        {nt, 6, 3, 9600, L"", OSWin7_64},
        {nt, 10, 0, 19041, L"64", OSUnknown},
        {7, 1, 0, 0, L"32", OSUnknown},              // unknown platform
    };
    // The streamed platform and version identify which row failed, since the loop stops at
    // nothing.
    for (const Case& c : cases)
        EXPECT_EQ(c.code, CodeFor(c.platform, c.major, c.minor, c.build, c.bitness))
            << c.platform << " " << c.major << "." << c.minor << "." << c.build;
}

TEST_F(OSIdentification, FailedVersionQueryIsUnknown)
{
    // When the query fails, the result is `OSUnknown` whatever `g_version` still holds.
    g_versionFails = true;
    EXPECT_EQ(OSUnknown, QueryOSCode(L"32"));
}

// Only AMD64 and Intel map to a bitness; IA64 and ARM give an empty string.
TEST_F(OSIdentification, BitnessFromTheNativeProcessor)
{
    struct Case {
        WORD architecture;
        const wchar_t* bitness;
    } cases[] = {{PROCESSOR_ARCHITECTURE_AMD64, L"64"},
                 {PROCESSOR_ARCHITECTURE_INTEL, L"32"},
                 {PROCESSOR_ARCHITECTURE_IA64, L""},
                 {PROCESSOR_ARCHITECTURE_ARM, L""}};
    for (const Case& c : cases) {
        g_architecture = c.architecture;
        EXPECT_EQ(c.bitness, QueryBitness()) << c.architecture;
    }
}

// The bitness is shown only for Vista and 7. XP ignores it, and codes outside these give "Unknown
// OS".
TEST(OSDisplayName, ByCodeAndBitness)
{
    struct Case {
        int code;
        const wchar_t* bitness;
        const wchar_t* name;
    } cases[] = {
        {OSWinXP, L"32", L"Windows XP"},         {OSWinXP, L"", L"Windows XP"},
        {OSVista32, L"32", L"Windows Vista 32"}, {OSVista64, L"64", L"Windows Vista 64"},
        {OSVista64, L"", L"Windows Vista"},      {OSWin7_32, L"32", L"Windows 7 (32-bit)"},
        {OSWin7_64, L"64", L"Windows 7 (64-bit)"}, {OSWin7_64, L"", L"Windows 7"},
        {OSWin98, L"32", L"Unknown OS"},         {OSWin2000, L"64", L"Unknown OS"},
        {OSUnknown, L"32", L"Unknown OS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, QueryOSDisplayName(c.code, c.bitness)) << c.code;
}

// The table's size and positions follow the code values, so adding a code changes the expected
// count of 12. The unknown entry reads "Any OS", unlike the display name "Unknown OS".
TEST(OSNames, TableIndexedByCode)
{
    std::vector<std::wstring> names = OSNameTable();
    ASSERT_EQ(12u, names.size());
    EXPECT_EQ(L"Windows 31", names[OSWin31]);
    EXPECT_EQ(L"Windows ME", names[OSWinME]);
    EXPECT_EQ(L"Windows 7 (64-bit)", names[OSWin7_64]);
    EXPECT_EQ(L"Any OS", names[OSUnknown]);
}

namespace {

// Runs the probe in a process of its own with Wine told to pretend `version` for it.
std::wstring ProbeUnderWineVersion(const wchar_t* version)
{
    // A per-program key under Wine's AppDefaults. Its Version value makes Wine report that version
    // to test_probe.exe only.
    const wchar_t key[] = L"Software\\Wine\\AppDefaults\\test_probe.exe";
    HKEY k;
    RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExW(k, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
    RegCloseKey(k);

    TempFolder folder;
    std::wstring out = folder / L"os.txt";
    // Both paths are quoted so spaces survive. "os" asks the probe to write its result to `out`.
    std::wstring commandLine = L"\"" + BuiltProgramPath(L"test_probe.exe") + L"\" os \"" + out + L"\"";
    // The wait result is not checked; the file is read whether or not the probe ended within 30
    // seconds.
    StartedProgram(commandLine).WaitForExit(30000);
    // Deleted only after the run, so the probe saw the setting, and the next call starts from a
    // clean key.
    RegDeleteKeyW(HKEY_CURRENT_USER, key);
    std::wstring text = Utf16FileText(out);
    // Keeps the first line only, which reads code, bitness, then display name, e.g. "6 64 Windows
    // XP".
    return text.substr(0, text.find(L'\n'));
}

} // namespace

TEST(OSIdentificationUnderWine, WindowsXPAndWindows7)
{
    // The prefix is 64-bit, so the native processor query reports x64 to the 32-bit program.
    EXPECT_EQ(L"6 64 Windows XP", ProbeUnderWineVersion(L"winxp"));
    EXPECT_EQ(L"10 64 Windows 7 (64-bit)", ProbeUnderWineVersion(L"win7"));
    // Wine's win2003 setting gives the same name as `OSUnknown`, matching the 5.2 row of the
    // version table.
    EXPECT_EQ(L"11 64 Unknown OS", ProbeUnderWineVersion(L"win2003"));
}
