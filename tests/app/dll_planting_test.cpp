// The relaunched copy runs elevated from the temporary folder, where anything may lie beside it.
// DLLs planted there must not run in it. Wine prefers its own DLLs, which would hide the fault, so
// for INSTALL.EXE the planted ones are preferred here (Wine's per-program DLL overrides), as
// Windows prefers a DLL beside the program that is not a KnownDLL; each planted DLL leaves a
// marker when it is loaded.
#include "platform/config_registry.h"
#include "engine/file_tree.h"
#include "framework/text.h"
#include "support/saved_config_value.h"
#include "support/test_files.h"
#include "support/window_driver.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

namespace {

const char kCatalogue[] = "\r\n[System]\r\nModelName=X100\r\nModelID=Corvane X100\r\nTempInstallPath=C:\\KTLXTMP\r\n";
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

struct WindowSearch {
    DWORD processId;
    bool found;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM param)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId || !IsWindowVisible(window))
        return TRUE;
    search->found = true;
    return FALSE;
}

bool ShowsAWindow(DWORD processId)
{
    WindowSearch search = {processId, false};
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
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

// A relaunched copy: INSTALL.EXE running from the temporary folder or from a copy folder in it.
bool IsRelaunchedCopy(const std::wstring& image)
{
    const std::wstring temp = ToUpperCase(SystemTempPath());
    const std::wstring upper = ToUpperCase(image);
    return upper == temp + L"INSTALL.EXE" || (upper.compare(0, temp.size(), temp) == 0 &&
                                              upper.compare(temp.size(), 8, L"CRVINST.") == 0);
}

HANDLE OpenRelaunchedCopy()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return nullptr;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    HANDLE copy = nullptr;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !copy; more = Process32NextW(snapshot, &entry)) {
        if (!EqualNoCase(entry.szExeFile, L"INSTALL.EXE"))
            continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                     entry.th32ProcessID);
        wchar_t image[MAX_PATH] = {};
        DWORD length = MAX_PATH;
        if (process && QueryFullProcessImageNameW(process, 0, image, &length) && IsRelaunchedCopy(image))
            copy = process;
        else if (process)
            CloseHandle(process);
    }
    CloseHandle(snapshot);
    return copy;
}

// Waits for the relaunched copy, lets it get as far as a window of its own or its end (its DLLs
// are loaded long before), and ends it if it still runs. False when no copy was seen at all.
bool WaitForTheRelaunchedCopy()
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(50)) {
        HANDLE copy = OpenRelaunchedCopy();
        if (!copy)
            continue;
        DWORD processId = GetProcessId(copy);
        for (DWORD begun = GetTickCount(); GetTickCount() - begun < 10000 && !ShowsAWindow(processId);)
            if (WaitForSingleObject(copy, 100) == WAIT_OBJECT_0)
                break;
        TerminateProcess(copy, 1);
        WaitForSingleObject(copy, 10000);
        CloseHandle(copy);
        return true;
    }
    return false;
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

    StartedProgram program(L"\"" + (cd / L"INSTALL.EXE") + L"\"", cd.path());
    const bool started = program.started();
    bool copySeen = false;
    if (started) {
        EXPECT_TRUE(program.WaitForExit(30000).has_value());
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
