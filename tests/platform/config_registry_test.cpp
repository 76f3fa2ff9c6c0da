/*
 * Tests the registry settings helpers: reading, writing and deleting named values under the
 * program's key, and registering a cleanup batch file to run once at the next log-on. The Saved*
 * guards restore whatever each test changes.
 */
#include "platform/config_registry.h"
#include "support/run_once_cleanup.h"
#include "support/saved_config_value.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(ConfigRegistry, ValuesLiveUnderTheProgramsKey)
{
    SavedConfigValue saved(L"AppPath");
    // Deleting first gives a known start whatever earlier runs left, so the first read must fail.
    DeleteConfigValue(L"AppPath");
    std::wstring text;
    EXPECT_FALSE(ReadConfigValue(L"AppPath", text));
    EXPECT_TRUE(WriteConfigValue(L"AppPath", L"D:\\"));
    EXPECT_TRUE(ReadConfigValue(L"AppPath", text));
    EXPECT_EQ(L"D:\\", text);
    EXPECT_TRUE(DeleteConfigValue(L"AppPath"));
    EXPECT_FALSE(ReadConfigValue(L"AppPath", text));
}

// The key and the value type are what other programs (the operating-system chooser) read.
TEST(ConfigRegistry, ValuesAreStringsUnderSoftwareVazizoVodiduv)
{
    SavedConfigValue saved(L"AppPath");
    ASSERT_TRUE(WriteConfigValue(L"AppPath", L"E:\\CD"));
    DWORD type = 0;
    wchar_t data[64] = {};
    // On input this is the byte size of data; on output it is the number of bytes the value holds.
    DWORD bytes = sizeof(data);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\VazizoVodiduv", L"AppPath", RRF_RT_ANY,
                                          &type, data, &bytes));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(std::wstring(L"E:\\CD"), data);
    EXPECT_EQ(sizeof(L"E:\\CD"), bytes);  // stored with its terminating NUL
    // And a value written there by another program is read back.
    const wchar_t other[] = L"Windows XP";
    // Written directly through the registry API, bypassing WriteConfigValue.
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\VazizoVodiduv", L"AppPath", REG_SZ, other,
                                             sizeof(other)));
    std::wstring text;
    EXPECT_TRUE(ReadConfigValue(L"AppPath", text));
    EXPECT_EQ(other, text);
}

TEST(ConfigRegistry, CleanupBatchFileRunsOnceAtTheNextLogOn)
{
    SavedRunOnceCleanup saved;
    // A bare file name and a full path are both stored exactly as given.
    for (const wchar_t* batchFile : {L"CBCDDEL.BAT", L"C:\\CBCDDEL.BAT"}) {
        EXPECT_TRUE(WriteRunOnceCleanup(batchFile));
        EXPECT_EQ(batchFile, RunOnceCleanupValue());
    }
}

} // namespace
