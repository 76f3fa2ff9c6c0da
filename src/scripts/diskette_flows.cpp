#include "app/install_app.h"

// Placeholders until the diskette and WinPE flows are built.
int CInstallApp::PrepareCustomDiskette() { return 0; }
int CInstallApp::PrepareCustomWinPE() { return 0; }
int CInstallApp::PrepareBootDiskette() { return 0; }
