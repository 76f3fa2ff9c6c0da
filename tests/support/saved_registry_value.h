#pragma once
#include <string>

// A registry string value under HKEY_LOCAL_MACHINE, put back as it was on destruction.
class SavedRegistryValue {
public:
    SavedRegistryValue(const wchar_t* key, const wchar_t* name);
    ~SavedRegistryValue();
    SavedRegistryValue(const SavedRegistryValue&) = delete;
    SavedRegistryValue& operator=(const SavedRegistryValue&) = delete;

    void Set(const std::wstring& value) const;
    void Delete() const;

private:
    const wchar_t* key_;
    const wchar_t* name_;
    bool existed_ = false;
    std::wstring previous_;
};
