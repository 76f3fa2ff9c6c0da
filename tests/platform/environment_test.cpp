/*
 * Tests the environment helpers for administrator checks, privileges, the setup image state, the
 * SysPrep folder and nested folder creation, working against the real token, registry and C:
 * drive. Local helpers check results on their own: PrivilegeEnabled scans the process token,
 * ImageStateBytes returns the raw registry value behind a type tag, and the SysPrepFolder fixture
 * clears C:\SysPrep before and after each test.
 */
#include "platform/environment.h"

#include "platform/os_version.h"
#include "engine/file_tree.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

const wchar_t kImageStateKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup\\State";
const wchar_t kSysPrep[] = L"C:\\SysPrep";

// Looks the privilege up in the current process token and reports whether its entry is enabled.
// Returns false if the token or the name cannot be resolved.
bool PrivilegeEnabled(const wchar_t* name)
{
    HANDLE token;
    LUID luid;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) || !LookupPrivilegeValueW(nullptr, name, &luid))
        return false;
    DWORD size = 0;
    // A first call with no buffer only fills size with the bytes the privilege list needs.
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    bool enabled = false;
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        const TOKEN_PRIVILEGES* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
            const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
            if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart)
                enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    CloseHandle(token);
    return enabled;
}

// The raw bytes of the image state, or "missing".
std::string ImageStateBytes()
{
    BYTE data[256];
    DWORD bytes = sizeof(data), type = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kImageStateKey, L"ImageState", RRF_RT_ANY | RRF_NOEXPAND, &type, data,
                     &bytes) != ERROR_SUCCESS)
        return "missing";
    // The returned byte count includes the value's terminating NUL, so an expected string must
    // include it too.
    return std::string(type == REG_SZ ? "SZ:" : "other:") + std::string(reinterpret_cast<char*>(data), bytes);
}

std::string WideBytes(const wchar_t* text)
{
    // Counts the terminating NUL as the registry stores it; for example, L"AB" gives (2 + 1) * 2 =
    // 6 bytes.
    return std::string(reinterpret_cast<const char*>(text), (wcslen(text) + 1) * sizeof(wchar_t));
}

class SysPrepFolder : public ::testing::Test {
protected:
    // Removes both a folder and a plain file at the path, so each test starts with nothing there.
    SysPrepFolder() { DeleteTree(kSysPrep), DeleteFileW(kSysPrep); }
    ~SysPrepFolder() override
    {
        DeleteTree(kSysPrep);
        DeleteFileW(kSysPrep);
    }
};

} // namespace

TEST(Administrator, WineUserIsAnAdministrator)
{
    EXPECT_TRUE(IsAdministrator());
}

TEST(Administrator, OnlyTheTwoExactGroupNamesCount)
{
    EXPECT_TRUE(IsAdministratorsGroupName(L"Administrators"));
    EXPECT_TRUE(IsAdministratorsGroupName(L"Administradores"));
    // Only the exact spellings are accepted; letter case, other languages, extra spaces and a
    // domain prefix are all rejected.
    for (const wchar_t* name : {L"administrators", L"Administratoren", L"Administrateurs", L"Administrators ",
                                L"BUILTIN\\Administrators", L"Users"})
        EXPECT_FALSE(IsAdministratorsGroupName(name)) << name;
}

TEST(Privilege, EnablesAHeldPrivilegeAndRefusesAnUnknownOne)
{
    EXPECT_TRUE(EnablePrivilege(L"SeShutdownPrivilege"));
    EXPECT_TRUE(PrivilegeEnabled(L"SeShutdownPrivilege"));
    EXPECT_FALSE(EnablePrivilege(L"SeNoSuchPrivilege"));
}

TEST(ImageState, WritesTheStateOfEachMode)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kImageStateKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    RegCloseKey(key);

    EXPECT_TRUE(SetImageState(ImageStateHold));
    EXPECT_EQ("SZ:" + WideBytes(L"IMAGE_STATE_SPECIALIZE_RESEAL_TO_AUDIT"), ImageStateBytes());
    EXPECT_TRUE(SetImageState(ImageStateRelease));
    EXPECT_EQ("SZ:" + WideBytes(L"IMAGE_STATE_COMPLETE"), ImageStateBytes());
    // The value 2 also writes IMAGE_STATE_COMPLETE.
    EXPECT_TRUE(SetImageState(2));
    EXPECT_EQ("SZ:" + WideBytes(L"IMAGE_STATE_COMPLETE"), ImageStateBytes());

    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_LOCAL_MACHINE, kImageStateKey));
    // Once the key is gone, the call fails and does not create the value.
    EXPECT_FALSE(SetImageState(ImageStateHold));
    EXPECT_EQ("missing", ImageStateBytes());
}

TEST_F(SysPrepFolder, CreatedOnlyOnWindowsXPInCTOMode)
{
    struct Case {
        int osCode;
        bool cto;
        bool result;
    } cases[] = {{OSWin7_32, true, false}, {OSVista32, true, false}, {OSWin2000, true, false},
                 {OSWinXP, false, false},  {OSWinXP, true, true},    {OSWinXP, true, true}};
    for (const Case& c : cases) {
        // Only the last case finds the folder already present, which checks that a repeated call
        // still succeeds.
        bool existed = PathExists(kSysPrep);
        EXPECT_EQ(c.result, EnsureSysPrepFolder(c.osCode, c.cto)) << c.osCode << c.cto;
        EXPECT_EQ(c.result || existed, PathExists(kSysPrep)) << c.osCode << c.cto;
    }
}

TEST_F(SysPrepFolder, AFileInTheWayIsNoFolder)
{
    ASSERT_TRUE(WriteFileBytes(kSysPrep, "file"));
    // A file already at C:\SysPrep makes the call fail rather than count as the folder.
    EXPECT_FALSE(EnsureSysPrepFolder(OSWinXP, true));
}

TEST(FolderPath, CreatesMissingParentsWithinTenAttempts)
{
    TempFolder root(L"folders");
    EXPECT_TRUE(CreateFolderPath(root.path()));
    // Five missing levels take nine attempts (four that fail, five that create); six take eleven.
    std::wstring five = root / L"1\\2\\3\\4\\5";
    EXPECT_TRUE(CreateFolderPath(five));
    EXPECT_TRUE(PathExists(five));
    std::wstring six = root / L"a\\b\\c\\d\\e\\f";
    EXPECT_FALSE(CreateFolderPath(six));
    EXPECT_FALSE(PathExists(six));
    EXPECT_FALSE(CreateFolderPath(L"Q:\\no drive\\folder"));
}
