#pragma once
// The one table of replaceable calls: what would touch the machine for good, or what Wine
// cannot supply. Each entry defaults to the real call (platform/real_overrides.cpp); tests swap
// entries and restore them.
#include <windows.h>

#include <cstdint>
#include <string>

struct MachineIdentity;

struct SystemOverrides {
    // Shows a message box; returns the button pressed (IDOK, IDCANCEL, ...).
    int (*messageBox)(const std::wstring& text, const std::wstring& caption, UINT type);
    // Version and processor queries behind operating-system identification.
    BOOL (*getVersionEx)(OSVERSIONINFOW* info);
    void (*getNativeSystemInfo)(SYSTEM_INFO* info);
    // The machine identity query, which Wine's management interface cannot answer.
    bool (*queryMachineIdentity)(MachineIdentity& identity);
    // Logs off, restarts or shuts down Windows: a test must never end its own session.
    BOOL(WINAPI* exitWindowsEx)(UINT flags, DWORD reason);
    // The system's timed restart or shutdown request (InitiateSystemShutdownW).
    BOOL (*initiateSystemShutdown)(LPWSTR machine, LPWSTR message, DWORD timeoutSeconds, BOOL force, BOOL reboot);
    // The attributes behind FileExists, FolderExists and PathExists (GetFileAttributesW): a checker
    // that asks about the same files as the load it runs answers the second time from memory.
    DWORD (*getFileAttributes)(const std::wstring& path);
    // Writes the firmware's boot register, which decides the next start's boot device.
    bool (*writeFirmwareBootRegister)(uint32_t value);
};

SystemOverrides& Overrides();
// The table as the program starts with it.
const SystemOverrides& RealOverrides();
