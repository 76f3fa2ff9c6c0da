#include "app/install_app.h"

#include <windows.h>

// Constructed before the entry, as the rest of the program expects.
CInstallApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    return theApp.Run(instance, commandLine);
}
