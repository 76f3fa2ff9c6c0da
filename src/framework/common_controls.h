#pragma once
// Registers the common control classes the dialogs and the wizard use, once per process. The
// framework does it before it creates the first dialog or wizard, so a run that shows none (the
// copy on the CD that only starts its relaunched copy) starts without loading them.
void EnableControlContainer();
