// Stand-in for the CD's diskette preparation tool FLOPPREP.EXE. Like the real tool it formats
// the diskette in drive A: (here: removes everything on it) and fails when there is no diskette
// drive A: or the diskette cannot be written. Its settings file FLOPPREP.INI beside it lets a
// test or a demo choose the outcome:
//   [FLOPPREP]
//   RunMilliseconds=3000   ; how long the formatting takes
//   ExitCode=1             ; fail with this code without touching the diskette
// The run is recorded in CDTOOLS.LOG (see cd_tool_log.h) when it ends on its own.
#include "cd_tool_log.h"

namespace {

const int kNoDiskette = 2;
const int kCannotWrite = 3;
const wchar_t kDisketteRoot[] = L"A:\\";

// Removes the folder's content, depth first; false when something stays.
bool EmptyFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool emptied = true;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = folder + name;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            emptied = EmptyFolder(path + L"\\") && RemoveDirectoryW(path.c_str()) && emptied;
        else
            emptied = DeleteFileW(path.c_str()) && emptied;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return emptied;
}

int Finish(int exitCode, const std::wstring& outcome)
{
    AppendCdToolLog(outcome + L", exit code " + std::to_wstring(exitCode));
    return exitCode;
}

} // namespace

int wmain()
{
    const std::wstring settings = CdToolFolder() + L"FLOPPREP.INI";
    Sleep(GetPrivateProfileIntW(L"FLOPPREP", L"RunMilliseconds", 0, settings.c_str()));
    int chosen = static_cast<int>(GetPrivateProfileIntW(L"FLOPPREP", L"ExitCode", 0, settings.c_str()));
    if (chosen != 0)
        return Finish(chosen, L"diskette left as it was");
    // Only a removable drive is ever formatted, and only with a diskette in it.
    if (GetDriveTypeW(kDisketteRoot) != DRIVE_REMOVABLE || GetFileAttributesW(kDisketteRoot) == INVALID_FILE_ATTRIBUTES)
        return Finish(kNoDiskette, L"no diskette in drive A:");
    if (!EmptyFolder(kDisketteRoot))
        return Finish(kCannotWrite, L"the diskette in drive A: could not be formatted");
    return Finish(0, L"diskette in drive A: formatted");
}
