#pragma once
// The clean-up batch the program leaves to run once at the next log-on (the machine's RunOnce
// value CBCDDel): machine-wide, so tests read it, remove it and keep what was there before them.
#include <string>

// The value, or "(none)" when there is none.
std::wstring RunOnceCleanupValue();
void DeleteRunOnceCleanup();

// Keeps the value the machine had, and puts it back (or removes the test's) when the object goes.
class SavedRunOnceCleanup {
public:
    SavedRunOnceCleanup();
    ~SavedRunOnceCleanup();
    SavedRunOnceCleanup(const SavedRunOnceCleanup&) = delete;
    SavedRunOnceCleanup& operator=(const SavedRunOnceCleanup&) = delete;

private:
    std::wstring saved_;
};
