#pragma once
// Shared by the tests of the catalogue copies and pre-boot scripts.
#include "app/install_app.h"
#include "catalogue/install_object.h"
#include "support/every_field_item.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// The writers reach the application object for the temporary folder, the custom switch and the
// custom install list.
class ScriptTest : public ::testing::Test {
protected:
    CInstallApp app;
};

// An expected file put together from its pieces.
inline std::wstring Join(std::initializer_list<std::wstring> parts)
{
    std::wstring joined;
    for (const std::wstring& p : parts)
        joined += p;
    return joined;
}
