#pragma once
// The system install runs from the hard disk of CTO and CBCD mode.

class CInstallApp;

// Both: true when no stop was requested (or a restart was asked for); false when the user stopped
// the run or gave up at a prompt.
bool RunSilentSystemInstall(CInstallApp& app);
bool RunCustomSystemInstall(CInstallApp& app);
// Writes the tag "c:\res.tag" that makes the pre-boot phase reinstall the operating system.
bool WriteReinstallTag(CInstallApp& app);
