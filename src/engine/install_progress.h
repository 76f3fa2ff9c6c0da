#pragma once
// What an install run shows while it works: the item, an "n of m" counter, a progress bar and a
// looping animation, with a way for the user to ask the run to stop. The run drives it from its
// own loop; the window itself lives with the other windows, and whoever starts a run hands it
// the way to make one.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

// The run's stop request; it only ever moves upward.
enum StopRequest { StopNone = 0, StopAfterItem = 1, StopNow = 2 };

class InstallProgress {
public:
    virtual ~InstallProgress() = default;

    // The installer's main thread, held while the user is asked whether to stop; may be null.
    // The window keeps a copy of the handle, so the run may close its own at any time.
    virtual void SetInstallerThread(HANDLE thread) = 0;
    // False when the window no longer exists.
    virtual bool SetItemLine(const std::wstring& text) = 0;
    virtual void SetCounterLine(const std::wstring& text) = 0;
    // Clamped to 0..100.
    virtual void SetProgress(int percent) = 0;
    virtual void PlayAnimation() = 0;
    virtual void StopAnimation() = 0;
    // Processes the waiting messages and then the application's idle work; false when the
    // application is quitting (WM_QUIT is posted again for the caller).
    virtual bool PumpMessages() = 0;
    // Takes the window down; a window already gone is left alone.
    virtual void Dismiss() = 0;
};

// How the window answers the run: it raises the run's stop request, which outlives the window,
// and calls `stopAsked` (when set) as soon as the user has asked to stop, for what the run does
// at that moment.
struct StopChannel {
    int* request = nullptr;
    std::function<void()> stopAsked;
};

// Makes the window and shows it.
using InstallProgressFactory = std::function<std::unique_ptr<InstallProgress>(const StopChannel& stop)>;
