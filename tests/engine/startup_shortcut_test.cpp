/*
 * Tests the startup shortcut: a link in the Startup folder that starts the CD's program with
 * /auto, and its removal. The shortcut is refused when COM was already initialised on the thread,
 * and each system's Startup folder is chosen from the registry or a fixed default. ReadShortcut
 * reads a link back through the shell's link object. SubstituteCurrentUser points the current
 * user's registry at an empty key, so lookups find nothing recorded until a test writes a value.
 */
#include "engine/startup_shortcut.h"

#include "framework/text.h"
#include "platform/os_version.h"
#include "support/test_files.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

namespace {

struct ShortcutContents {
    std::wstring target, arguments, description;
};

// Reads a shortcut back as the shell sees it.
bool ReadShortcut(const std::wstring& path, ShortcutContents& contents)
{
    // COM is started here and undone at the end, so the thread's COM count is the same after the
    // call as before it.
    if (FAILED(CoInitialize(nullptr)))
        return false;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    // The && chain stops at the first failure and may leave link or file null, which is why each
    // is checked before Release.
    bool read = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))) &&
                SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                SUCCEEDED(file->Load(path.c_str(), STGM_READ));
    if (read) {
        // One buffer serves all three reads; each call overwrites it before its text is copied
        // out.
        wchar_t text[MAX_PATH] = {};
        link->GetPath(text, MAX_PATH, nullptr, 0);
        contents.target = text;
        link->GetArguments(text, MAX_PATH);
        contents.arguments = text;
        link->GetDescription(text, MAX_PATH);
        contents.description = text;
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return read;
}

// Points HKEY_CURRENT_USER at an empty key of our own for the life of the object.
class SubstituteCurrentUser {
public:
    SubstituteCurrentUser()
    {
        // RegOverridePredefKey makes every later HKEY_CURRENT_USER use in this process land in the
        // new key, including the code under test.
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, key_);
    }
    ~SubstituteCurrentUser()
    {
        // The override is undone first, so the tree deleted is the test key under the real current
        // user.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(key_);
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\CorvaneTests\\CurrentUser";
    HKEY key_ = nullptr;
};

// The current user's Startup folder as the shell reports it: the place the shortcut path is
// checked against. If the shell call fails, the zeroed buffer yields an empty string.
std::wstring ShellStartupFolder()
{
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_STARTUP, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

class StartupShortcut : public ::testing::Test {
protected:
    StartupShortcut()
    {
        // The program file is written so the shortcut's target exists when the link is created and
        // read back.
        machine.m_nOSType = OSWin7_32;
        start.m_strCDExePath = cd / L"INSTALL.EXE";
        WriteFileBytes(start.m_strCDExePath, "program");
    }
    // Removes any shortcut the test made from the real Startup folder; this does nothing when none
    // is there.
    ~StartupShortcut() override { DeleteStartupShortcut(machine); }

    StartRecord start;
    MachineRecord machine;
    TempFolder cd{L"cd"};
};

TEST_F(StartupShortcut, StartsTheProgramOnTheCDInAutomaticMode)
{
    const std::wstring path = StartupShortcutPath(machine.m_nOSType);
    EXPECT_TRUE(EqualNoCase(ShellStartupFolder() + L"\\RODEVaro.lnk", path)) << path;
    ASSERT_TRUE(CreateStartupShortcut(start, machine));
    ShortcutContents contents;
    ASSERT_TRUE(ReadShortcut(path, contents));
    EXPECT_TRUE(EqualNoCase(start.m_strCDExePath, contents.target)) << contents.target;
    EXPECT_EQ(L"/auto", contents.arguments);
    EXPECT_EQ(L"RODEVaro", contents.description);

    // Deleting succeeds once and then reports false, because no shortcut is left to remove.
    EXPECT_TRUE(DeleteStartupShortcut(machine));
    EXPECT_FALSE(PathExists(path));
    EXPECT_FALSE(DeleteStartupShortcut(machine));
}

TEST_F(StartupShortcut, NoShortcutWhenComWasAlreadyInitialised)
{
    // S_OK means COM was not yet started on this thread; this initialisation is what makes
    // CreateStartupShortcut refuse.
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    EXPECT_FALSE(CreateStartupShortcut(start, machine));
    EXPECT_FALSE(PathExists(StartupShortcutPath(machine.m_nOSType)));
    CoUninitialize();
    // The thread's COM count was left as it was: it is uninitialised again now.
    EXPECT_EQ(S_OK, CoInitialize(nullptr));
    CoUninitialize();
}

TEST(StartupFolder, RecordedFolderOrTheUsualPlaceForTheSystem)
{
    // With the current user's registry empty, the loop below sees no Shell Folders key. Each
    // system then gets its fixed default: the WINDOWS path for 95, 98 and ME, the All Users path
    // for the NT family.
    SubstituteCurrentUser emptyUser;
    struct Case {
        int osType;
        const wchar_t* expected;
    } cases[] = {
        {OSWin95, L"C:\\WINDOWS\\Start Menu\\Programs\\Startup"},
        {OSWin98, L"C:\\WINDOWS\\Start Menu\\Programs\\Startup"},
        {OSWinME, L"C:\\WINDOWS\\Start Menu\\Programs\\Startup"},
        {OSWinNT, L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Startup"},
        {OSWin2000, L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Startup"},
        {OSWinXP, L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Startup"},
        {OSVista64, L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Startup"},
        {OSWin7_32, L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Startup"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, StartupFolder(c.osType)) << c.osType;

    HKEY shellFolders;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &shellFolders, nullptr));
    // The key is there but records no Startup folder yet: the shell names it, never an empty folder.
    const std::wstring unrecorded = StartupFolder(OSWinXP);
    EXPECT_FALSE(unrecorded.empty());
    EXPECT_EQ(ShellStartupFolder(), unrecorded);
    const std::wstring recorded = L"D:\\Profiles\\Owner\\Startup";
    RegSetValueExW(shellFolders, L"Startup", 0, REG_SZ, reinterpret_cast<const BYTE*>(recorded.c_str()),
                   static_cast<DWORD>((recorded.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(shellFolders);
    // Once a Startup value is recorded it wins; the shortcut path for Windows 98 uses it too, in
    // place of the WINDOWS default.
    EXPECT_EQ(recorded, StartupFolder(OSWinXP));
    EXPECT_EQ(recorded + L"\\RODEVaro.lnk", StartupShortcutPath(OSWin98));
}

} // namespace
