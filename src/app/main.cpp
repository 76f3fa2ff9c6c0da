#include "app/install_app.h"

#include <windows.h>

namespace {

// The program runs elevated, and the relaunched copy from the temporary folder, where anything
// may lie beside it. System DLLs are therefore loaded from the system folder only; this runs
// before anything else (the application object included), and the DLLs that are not KnownDLLs
// are delay-loaded, so that none of them is loaded before it.
__attribute__((constructor(101))) void LoadSystemDllsFromTheSystemFolderOnly()
{
    using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
    auto setDefaultDirectories = reinterpret_cast<SetDefaultDirectories>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefaultDirectories)
        setDefaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    else
        SetDllDirectoryW(L"");  // older systems: at least not the current folder
}

} // namespace

// Constructed before the entry, as the rest of the program expects.
CInstallApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    return theApp.Run(instance, commandLine);
}
