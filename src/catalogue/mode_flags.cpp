/*
 * Gives the one process-wide ModeFlags, created on first use.
 */
#include "catalogue/mode_flags.h"

ModeFlags& Modes()
{
    static ModeFlags modes;
    return modes;
}
