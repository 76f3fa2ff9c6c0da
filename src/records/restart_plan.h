#pragma once
// How a run ends: the restart or shutdown it asks for and the device the machine starts from.

// What happens when a run has finished.
enum RestartMode { RestartNone = 0, RestartRequested = 1, RestartByCommandLine = 2, ShutdownRequested = 5 };
// Which device is made the boot device before the restart.
enum BootDevice { BootDeviceNone = 0, BootDeviceCD = 1, BootDeviceDiskette = 2 };

struct RestartPlan {
    int m_nRestartMode = RestartNone;
    int m_nBootDevice = BootDeviceNone;
    bool m_bRestartInitiated = false;  // Windows has accepted the restart: the program ends now
};
