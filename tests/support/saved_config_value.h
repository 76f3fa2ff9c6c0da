#pragma once
#include "platform/config_registry.h"

#include <string>

// A value of the program's registry key, put back as it was when the object ends.
class SavedConfigValue {
public:
    explicit SavedConfigValue(const wchar_t* name) : name_(name), existed_(ReadConfigValue(name_, previous_)) {}
    ~SavedConfigValue()
    {
        if (existed_)
            WriteConfigValue(name_, previous_);
        else
            DeleteConfigValue(name_);
    }
    SavedConfigValue(const SavedConfigValue&) = delete;
    SavedConfigValue& operator=(const SavedConfigValue&) = delete;

private:
    std::wstring name_;
    std::wstring previous_;
    bool existed_;
};
