#pragma once
#include <windows.h>

// A hidden top-level window that exists while an install run works and refuses log-off and
// shutdown requests from other programs.
class InstallGuardWindow {
public:
    ~InstallGuardWindow() { Destroy(); }
    void Create();   // does nothing when it exists already
    void Destroy();
    HWND handle() const { return window_; }

private:
    HWND window_ = nullptr;
};
