#pragma once
// Puts the test WMI provider (tools/test_wmi) in place of WMI's administrative locator for the
// life of the object, answering from a machine profile, and restores the prefix's own
// registration afterwards. The provider records every call it answers.
#include "support/saved_registry_value.h"
#include "support/test_files.h"

#include <string>

class TestWmiRegistration {
public:
    explicit TestWmiRegistration(const std::string& profile);
    TestWmiRegistration(const TestWmiRegistration&) = delete;
    TestWmiRegistration& operator=(const TestWmiRegistration&) = delete;

    // Registers another server for the class instead, such as one that does not exist.
    void RegisterServer(const std::wstring& dllPath);
    // The calls answered so far, one line each.
    std::string Calls() const;

private:
    TempFolder folder_;
    SavedRegistryValue server_, threadingModel_, profile_;
};
