#pragma once
// The unattended install of the chosen applications and drivers, fresh or resumed after a restart.

class CInstallApp;

// True when the run ended without a stop request (or has asked the system to restart); false
// when the user stopped it or gave up at a prompt.
bool RunApplicationsInstall(CInstallApp& app);
