#pragma once
// Registers the common control classes the dialogs and the wizard use.
void EnableControlContainer();
