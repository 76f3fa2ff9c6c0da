/*
 * Tests LoadNoDetectList, which reads titles from C:\NODETECT.LST, one per line ended by CR LF,
 * and deletes the file. IsInNoDetectList then matches whole titles exactly and by case. Loading
 * when the file is missing empties the list.
 */
#include "engine/no_detect_list.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

namespace {

const wchar_t kListPath[] = L"C:\\NODETECT.LST";

TEST(NoDetectList, TakesLinesEndedByCrLfAndDeletesTheFile)
{
    ASSERT_TRUE(WriteFileBytes(kListPath, "Modem Driver\r\nAudio\r\nUnterminated"));
    LoadNoDetectList();
    EXPECT_FALSE(PathExists(kListPath));
    EXPECT_TRUE(IsInNoDetectList(L"Modem Driver"));
    EXPECT_TRUE(IsInNoDetectList(L"Audio"));
    EXPECT_FALSE(IsInNoDetectList(L"Unterminated"));  // cut short while written
    EXPECT_FALSE(IsInNoDetectList(L"audio"));         // case-sensitive
    EXPECT_FALSE(IsInNoDetectList(L"Modem"));         // whole titles only
}

TEST(NoDetectList, MissingFileEmptiesTheList)
{
    ASSERT_TRUE(WriteFileBytes(kListPath, "Audio\r\n"));
    LoadNoDetectList();
    ASSERT_TRUE(IsInNoDetectList(L"Audio"));
    // The first load deleted the file, so this load finds none.
    LoadNoDetectList();
    EXPECT_FALSE(IsInNoDetectList(L"Audio"));
}

} // namespace
