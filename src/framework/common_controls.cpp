/*
 * Registers the standard and Windows 95 common control classes on the first call only; later calls
 * return at once.
 */
#include "framework/common_controls.h"

#include <windows.h>
#include <commctrl.h>

void EnableControlContainer()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}
