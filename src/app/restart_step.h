#pragma once
// The end of a run: the boot device the flow chose, then the restart or shutdown it asked for.

class CInstallApp;

void RestartStep(CInstallApp& app);
