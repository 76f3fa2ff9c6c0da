/*
 * Keeps a string value under HKEY_LOCAL_MACHINE as the constructor found it and lets a test Set or
 * Delete it. The destructor rewrites the value when it existed and deletes it otherwise.
 */
#include "support/saved_registry_value.h"

#include <windows.h>

// key_ and name_ keep the caller's pointers, so those strings must outlive the object.
SavedRegistryValue::SavedRegistryValue(const wchar_t* key, const wchar_t* name) : key_(key), name_(name)
{
    wchar_t buffer[MAX_PATH] = {};
    DWORD bytes = sizeof(buffer);
    existed_ = RegGetValueW(HKEY_LOCAL_MACHINE, key_, name_, RRF_RT_REG_SZ, nullptr, buffer, &bytes) == ERROR_SUCCESS;
    // The buffer stays zeroed when the read fails, so previous_ is then empty.
    previous_ = buffer;
}

SavedRegistryValue::~SavedRegistryValue()
{
    if (existed_)
        Set(previous_);
    else
        Delete();
}

void SavedRegistryValue::Set(const std::wstring& value) const
{
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, key_, name_, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void SavedRegistryValue::Delete() const { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key_, name_); }
