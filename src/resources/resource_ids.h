#pragma once
// Identifiers of the icons, bitmaps, dialog templates and controls in install.rc.
#include "string_ids.h"

#define IDI_APPLICATION_ICON 128
