// Stands in for a DLL planted beside the program: when it is loaded, its DllMain leaves the file
// "<its own path>.ran". As version.dll it answers the calls the program makes as if the file had
// no version resource.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t path[MAX_PATH + 8] = {};
    DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return TRUE;
    lstrcatW(path, L".ran");
    HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE)
        CloseHandle(marker);
    return TRUE;
}

extern "C" {
DWORD WINAPI PlantedVersionInfoSize(const wchar_t*, DWORD* handle)
{
    if (handle)
        *handle = 0;
    return 0;
}
BOOL WINAPI PlantedVersionInfo(const wchar_t*, DWORD, DWORD, void*) { return FALSE; }
BOOL WINAPI PlantedQueryValue(const void*, const wchar_t*, void**, UINT*) { return FALSE; }
}
