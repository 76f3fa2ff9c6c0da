#pragma once
// Small checks and preparations of the environment the program runs in. None shows a message:
// the callers decide what the user sees.
#include <string>

// True when one of the process token's groups is named "Administrators" or "Administradores";
// membership alone counts, whether or not the group is enabled.
bool IsAdministrator();
bool IsAdministratorsGroupName(const std::wstring& name);

// Enables one privilege (such as "SeShutdownPrivilege") in the process token.
bool EnablePrivilege(const wchar_t* name);

// Claims the program's single-instance name, retrying for about three seconds. When another copy
// keeps it, that copy's window (the first top-level window whose text contains `title`) is brought
// to the foreground and the result is false.
bool EnsureSingleInstance(const std::wstring& title);
// Gives the single-instance name up; the application object does so when it ends.
void ReleaseSingleInstance();

// Creates a folder and its missing parents in at most ten creation attempts.
bool CreateFolderPath(const std::wstring& path);
// On Windows XP (`osType`) in CTO mode, makes sure "C:\SysPrep" exists for the
// system-preparation tool; false everywhere else.
bool EnsureSysPrepFolder(int osType, bool ctoMode);

enum ImageStateMode { ImageStateHold = 0, ImageStateRelease = 1 };
// Holds the system's setup image state for a system install (0) or releases it afterwards (1).
bool SetImageState(int mode);
