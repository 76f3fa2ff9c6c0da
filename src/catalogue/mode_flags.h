#pragma once
// Process-wide modes: switched by the catalogue's [SYSTEM] section (raw values) and by start-up.
// All are off when the program starts.
struct ModeFlags {
    bool CTOMode = false;
    bool CBCDMode = false;
    bool DriveCMode = false;
    bool SilentMode = false;
    bool InventecMode = false;
    bool QuantaMode = false;
    bool AsusMode = false;
    bool NoSciMode = false;
    bool HardDiskFolder = false;  // running from the applications folder copied to a hard disk
};

ModeFlags& Modes();
