/*
 * Reads, deletes and restores the machine's RunOnce value CBCDDel. SavedRunOnceCleanup records the
 * value when it is built, and when it ends it writes that value back, or deletes whatever a test
 * left when there was none.
 */
#include "support/run_once_cleanup.h"

#include <windows.h>

namespace {

const wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const wchar_t kNone[] = L"(none)";

} // namespace

std::wstring RunOnceCleanupValue()
{
    wchar_t value[MAX_PATH] = {};
    DWORD bytes = sizeof(value);
    // A missing value, one that is not a string or one longer than the buffer all read as
    // "(none)".
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"CBCDDel", RRF_RT_REG_SZ, nullptr, value, &bytes) !=
        ERROR_SUCCESS)
        return kNone;
    return value;
}

void DeleteRunOnceCleanup() { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"CBCDDel"); }

SavedRunOnceCleanup::SavedRunOnceCleanup() : saved_(RunOnceCleanupValue()) {}

SavedRunOnceCleanup::~SavedRunOnceCleanup()
{
    if (saved_ == kNone)
        DeleteRunOnceCleanup();
    else
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"CBCDDel", REG_SZ, saved_.c_str(),
                        static_cast<DWORD>((saved_.size() + 1) * sizeof(wchar_t)));
}
