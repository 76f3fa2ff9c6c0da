#include "ui/help.h"

// Placeholder until help is built.
void OpenHelpContents(HWND) {}
