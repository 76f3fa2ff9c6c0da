#include "app/config_registry.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

std::wstring ReadRunOnce(const wchar_t* name)
{
    wchar_t data[MAX_PATH] = {};
    DWORD bytes = sizeof(data);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", name, RRF_RT_REG_SZ,
                     nullptr, data, &bytes) != ERROR_SUCCESS)
        return L"(missing)";
    return data;
}

TEST(ConfigRegistry, ValuesLiveUnderTheProgramsKey)
{
    DeleteConfigValue(L"AppPath");
    std::wstring text;
    EXPECT_FALSE(ReadConfigValue(L"AppPath", text));
    EXPECT_TRUE(WriteConfigValue(L"AppPath", L"D:\\"));
    EXPECT_TRUE(ReadConfigValue(L"AppPath", text));
    EXPECT_EQ(L"D:\\", text);
    EXPECT_TRUE(DeleteConfigValue(L"AppPath"));
    EXPECT_FALSE(ReadConfigValue(L"AppPath", text));
}

TEST(ConfigRegistry, CleanupBatchFileRunsOnceAtTheNextLogOn)
{
    for (const wchar_t* batchFile : {L"CBCDDEL.BAT", L"C:\\CBCDDEL.BAT"}) {
        EXPECT_TRUE(WriteRunOnceCleanup(batchFile));
        EXPECT_EQ(batchFile, ReadRunOnce(L"CBCDDel"));
    }
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                           0, KEY_SET_VALUE, &key));
    RegDeleteValueW(key, L"CBCDDel");
    RegCloseKey(key);
}

} // namespace
