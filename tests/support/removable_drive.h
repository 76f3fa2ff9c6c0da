#pragma once
// Makes a folder play the diskette in drive A: for the life of the object. Wine's drive manager
// does what its configuration tool does for a drive letter: the prefix's drive link
// "dosdevices/a:" points at the folder, and its drive table (HKLM\Software\Wine\Drives,
// "a:" = "floppy") makes the drive removable, as a diskette drive is.
#include <string>

// Wine's drive manager: drive `letter` of `type` (DRIVE_REMOVABLE, DRIVE_REMOTE, ...) becomes the
// existing folder `folder`; an empty folder removes the letter.
bool DefineWineDrive(wchar_t letter, unsigned type, const std::wstring& folder);

class RemovableDriveA {
public:
    // Inserts the diskette: the folder must exist.
    explicit RemovableDriveA(const std::wstring& folder);
    // Ejects it and forgets the drive.
    ~RemovableDriveA();
    RemovableDriveA(const RemovableDriveA&) = delete;
    RemovableDriveA& operator=(const RemovableDriveA&) = delete;

    // Each waits until drive A: shows the change; false when it did not in time. Without a
    // diskette there is no drive A: at all.
    bool Insert();
    bool Eject();
    // True when A: is a removable drive with a diskette in it (its root exists).
    static bool Ready();

private:
    std::wstring folder_;
};
