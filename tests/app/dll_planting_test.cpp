// The relaunched copy runs elevated from the temporary folder, where anything may lie beside it.
// DLLs planted there must not run in it. Wine prefers its own DLLs, which would hide the fault, so
// for INSTALL.EXE the planted ones are preferred here (Wine's per-program DLL overrides), as
// Windows prefers a DLL beside the program that is not a KnownDLL; each planted DLL leaves a
// marker when it is loaded.
#include "app/config_registry.h"
#include "engine/file_tree.h"
#include "saved_config_value.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

const char kCatalogue[] = "\r\n[System]\r\nModelName=X100\r\nModelID=Corvane X100\r\nTempInstallPath=C:\\KTLXTMP\r\n";
const wchar_t kTitle[] = L"Corvane Application and Driver Installer";
const wchar_t* const kPlanted[] = {L"version.dll", L"uxtheme.dll"};
const wchar_t kOverridesKey[] = L"Software\\Wine\\AppDefaults\\INSTALL.EXE\\DllOverrides";

// While it lives, INSTALL.EXE loads a DLL beside it before the system's own, as Windows does for
// a DLL that is not a KnownDLL.
class NativeDllsFirst {
public:
    NativeDllsFirst()
    {
        for (const wchar_t* dll : kPlanted) {
            std::wstring name(dll, wcslen(dll) - 4);
            RegSetKeyValueW(HKEY_CURRENT_USER, kOverridesKey, name.c_str(), REG_SZ, L"native,builtin",
                            sizeof(L"native,builtin"));
        }
    }
    ~NativeDllsFirst() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\INSTALL.EXE"); }
    NativeDllsFirst(const NativeDllsFirst&) = delete;
    NativeDllsFirst& operator=(const NativeDllsFirst&) = delete;
};

struct CopySearch {
    DWORD self;
    DWORD found;
};

// A visible window of another process with the program's title: the relaunched copy at work.
BOOL CALLBACK FindCopyWindow(HWND window, LPARAM param)
{
    CopySearch* search = reinterpret_cast<CopySearch*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (processId == search->self || !IsWindowVisible(window) || std::wstring(text).find(kTitle) == std::wstring::npos)
        return TRUE;
    search->found = processId;
    return FALSE;
}

// The copy folders in the temporary folder, CRVINST.*.
std::vector<std::wstring> CopyFolders()
{
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((SystemTempPath() + L"CRVINST.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return folders;
    do
        folders.push_back(SystemTempPath() + entry.cFileName);
    while (FindNextFileW(find, &entry));
    FindClose(find);
    return folders;
}

bool InstanceRunning()
{
    HANDLE instance = OpenMutexW(SYNCHRONIZE, FALSE, L"Corvane.KTLX.App");
    if (!instance)
        return false;
    CloseHandle(instance);
    return true;
}

// Waits until the relaunched copy shows a window (it has loaded what it loads at start-up) or
// has ended; a copy still running is ended. False when no copy was seen at all.
bool WaitForTheRelaunchedCopy()
{
    bool seen = false;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(100)) {
        CopySearch search = {GetCurrentProcessId(), 0};
        EnumWindows(FindCopyWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            Sleep(500);
            HANDLE copy = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, search.found);
            if (copy) {
                TerminateProcess(copy, 1);
                WaitForSingleObject(copy, 10000);
                CloseHandle(copy);
            }
            return true;
        }
        bool running = InstanceRunning();
        if (seen && !running)
            return true;
        seen = seen || running;
    }
    return seen;
}

} // namespace

TEST(DllPlanting, PlantedDllsDoNotRunInTheRelaunchedCopy)
{
    SavedConfigValue savedCDRoot(L"CDRoot");
    DeleteConfigValue(L"CDRoot");
    TempFolder cd;
    ASSERT_TRUE(CopyFileW(BuiltProgramPath().c_str(), (cd / L"INSTALL.EXE").c_str(), FALSE));
    ASSERT_TRUE(WriteFileBytes(cd / L"INSTALL.INI", kCatalogue));
    const std::wstring temp = SystemTempPath();
    for (const wchar_t* dll : kPlanted) {
        ASSERT_TRUE(CopyFileW(BuiltProgramPath((std::wstring(L"planted\\") + dll).c_str()).c_str(),
                              (temp + dll).c_str(), FALSE))
            << dll;
        DeleteFileW((temp + dll + L".ran").c_str());
    }
    NativeDllsFirst overrides;
    const std::vector<std::wstring> foldersBefore = CopyFolders();

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::wstring command = L"\"" + (cd / L"INSTALL.EXE") + L"\"";
    bool started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, cd.path().c_str(),
                                  &startup, &process);
    bool copySeen = false;
    if (started) {
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(process.hProcess, 30000));
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        copySeen = WaitForTheRelaunchedCopy();
    }

    EXPECT_TRUE(started);
    EXPECT_TRUE(copySeen) << "the program on the CD started its copy";
    for (const wchar_t* dll : kPlanted) {
        EXPECT_FALSE(PathExists(temp + dll + L".ran")) << dll << " ran in the program";
        DeleteFileW((temp + dll + L".ran").c_str());
        DeleteFileW((temp + dll).c_str());
    }
    for (const std::wstring& folder : CopyFolders()) {
        if (std::find(foldersBefore.begin(), foldersBefore.end(), folder) == foldersBefore.end())
            DeleteTree(folder);
    }
}
