/*
 * Checks the wide-string Format function, the string table loader and the prompt helpers. Format's
 * cases cover conversions, flags, widths, precision and its handling of bad formats. String table
 * entries are used as formats, and chosen texts must come through the resource compiler unchanged.
 * Prompts go through ScriptedMessageBox, which records each box and answers from a script.
 */
#include "framework/format.h"
#include "framework/prompt.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

TEST(Format, ConversionsFlagsAndWidths)
{
    // %u of -1 wraps to 4294967295. With the 0 flag, -7 in width 3 gives "-07", sign first. "-"
    // overrides "0", and a precision disables zero padding ("%05.3d" of 42 gives "  042"). An
    // unknown conversion stays as written, a missing argument prints nothing, and a lone trailing
    // % is kept.
    struct Case {
        std::wstring expected;
        std::wstring actual;
    } cases[] = {
        {L"path C:\\A b", Format(L"path %s b", L"C:\\A")},
        {L"x=y\r\n", Format(L"%ls=%ls\r\n", std::wstring(L"x"), L"y")},
        {L"narrow", Format(L"%s", "narrow")},
        {L"-42 7 9", Format(L"%d %i %u", -42, 7, 9u)},
        {L"4294967295", Format(L"%u", -1)},
        {L"ff FF", Format(L"%x %X", 255, 255)},
        {L"100%", Format(L"%d%%", 100)},
        {L"[  7][7  ][007][+7]", Format(L"[%3d][%-3d][%03d][%+d]", 7, 7, 7, 7)},
        {L"[-07]", Format(L"[%03d]", -7)},
        {L"[  ab][ab  ][abc]", Format(L"[%4s][%-4s][%.3s]", L"ab", L"ab", L"abcdef")},
        {L"[0042]", Format(L"[%.4d]", 42)},
        {L"[ 7][-7]", Format(L"[% d][% d]", 7, -7)},
        {L"[7    ][  042]", Format(L"[%-05d][%05.3d]", 7, 42)},
        {L"fffffffe", Format(L"%x", -2)},
        {L"c=Z C:", Format(L"c=%c %c:", L'Z', 'C')},
        {L"long 5", Format(L"long %ld", 5L)},
        {L"%q stays", Format(L"%q stays")},
        {L"missing  end", Format(L"missing %s end")},
        {L"trailing %", Format(L"trailing %")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.actual);
}

TEST(Format, StringTableEntryAsFormat)
{
    // %s in the entry takes the path and the program name, in the order given.
    EXPECT_EQ(L"ERROR:  C:\\CD\\INSTALL.INI not found.\nMust be in the in the same directory as INSTALL.EXE.",
              Format(ResourceString(IDS_CATALOGUE_NOT_FOUND), L"C:\\CD\\INSTALL.INI", L"INSTALL"));
    EXPECT_EQ(L"ERROR:\tINSTALL.INI\n\nSection:\tSystem\nKey:\tPartitions\n\nNumber must be be in the range 0 to 2.",
              Format(ResourceString(IDS_CATALOGUE_NUMBER_OUT_OF_RANGE), L"INSTALL.INI", L"System", L"Partitions", 0, 2));
}

TEST(StringTable, MissingEntryIsEmpty)
{
    EXPECT_EQ(L"Corvane Application and Driver Installer", ResourceString(IDS_APP_TITLE));
    // An id with no entry gives an empty string rather than failing.
    EXPECT_TRUE(ResourceString(65000).empty());
}

// The resource compiler has its own escapes: quotes, backslashes, control characters and
// trailing blanks must come out of the table as the texts have them.
TEST(StringTable, TextsSurviveTheResourceCompilerExactly)
{
    struct Case {
        UINT id;
        std::wstring expected;
    } cases[] = {
        {IDS_NOT_ADMINISTRATOR,
         L"\"Cannot proceed! You do not have rights to use this program. Please see your system administrator."},
        {IDS_CATALOGUE_STRING_EMPTY_OR_TOO_LONG,
         L"ERROR:\t%s\n\nSection:\t%s\nKey:\t%s\n\nString empty or exceeds 32KB."},
        {IDS_REINSTALL_DISK_SPACE_NOTICE,
         L"This option will place approximately 200 megabytes of files on your hard drive. You may free up this "
         L"space after installation from the Add\\Remove Programs applet in Control Panel."},
        {IDS_DESC_REINSTALL,
         L"Allows you to reinstall your operating system, leaving your existing software, drivers, folders and Start "
         L"menu and desktop links intact. However, some files or links may be deleted, or overwritten with different "
         L"versions.\r\n\r\nCAUTION: BACK UP YOUR SYSTEM BEFORE RUNNING THIS OPTION!" + std::wstring(104, L' ')},
        {IDS_OSSEL_CAPTION, L"%s  - Operating Systems"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ResourceString(c.id)) << c.id;
}

TEST(Prompt, GoesThroughTheReplaceableMessageBox)
{
    // Answers IDRETRY and then IDCANCEL. Any box after the script returns IDOK, as the third
    // prompt shows.
    ScriptedMessageBox boxes({IDRETRY, IDCANCEL});
    // Loads the entry, formats the path into it, and shows the result with the flags given.
    EXPECT_EQ(IDRETRY, PromptString(MB_RETRYCANCEL | MB_ICONWARNING, IDS_FILE_CREATE_FAILED, L"A:\\X.BAT"));
    EXPECT_EQ(IDCANCEL, Prompt(L"second", MB_OK));
    EXPECT_EQ(IDOK, Prompt(L"beyond the script", MB_OK));
    ASSERT_EQ(3u, boxes.shown().size());
    EXPECT_EQ(L"ERROR: The file \"A:\\X.BAT\" could not be created.\n\nPlease make sure the diskette is in drive A:\n"
              L"and the diskette is not write protected.",
              boxes.shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL), boxes.shown()[0].buttons());
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes.shown()[0].icon());
}
