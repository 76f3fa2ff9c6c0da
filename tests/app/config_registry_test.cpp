/*
 * Checks that configuration values round-trip through the registry helpers, and that the cleanup
 * batch file is written as a run-once value. The RunOnce test puts back whatever value existed
 * before it ran.
 */
#include "app/config_registry.h"
#include "saved_config_value.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

const wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

bool ReadRunOnce(std::wstring& text)
{
    // RegGetValueW takes the buffer size in bytes, so bytes starts at sizeof(data); with
    // RRF_RT_REG_SZ, a value of any other type makes the read fail.
    wchar_t data[MAX_PATH] = {};
    DWORD bytes = sizeof(data);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"CBCDDel", RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS)
        return false;
    text = data;
    return true;
}

TEST(ConfigRegistry, ValuesLiveUnderTheProgramsKey)
{
    SavedConfigValue saved(L"AppPath");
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
    std::wstring saved;
    // The earlier value is saved so that the test leaves the run-once entry as it found it.
    bool existed = ReadRunOnce(saved);
    for (const wchar_t* batchFile : {L"CBCDDEL.BAT", L"C:\\CBCDDEL.BAT"}) {
        EXPECT_TRUE(WriteRunOnceCleanup(batchFile));
        std::wstring text;
        EXPECT_TRUE(ReadRunOnce(text));
        EXPECT_EQ(batchFile, text);
    }
    if (existed)
        WriteRunOnceCleanup(saved);
    else
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"CBCDDel");
}

} // namespace
