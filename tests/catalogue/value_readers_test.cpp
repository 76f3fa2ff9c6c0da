/*
 * Tests the small readers the catalogue loader applies to raw strings and files: comment
 * stripping, two list splitters with different blank rules, three boolean families, reboot and
 * detect keywords, number parsing, percent line breaks, encoding detection by leading bytes, and
 * reading description files. The file-based tests write bytes into a temporary folder and check
 * one case at a time. The description reader is also driven from a worker thread with a time
 * limit, so a read that blocks on a device or pipe becomes a failure instead of a hang.
 */
#include "catalogue/value_readers.h"
#include "catalogue_fixture.h"

#include <gtest/gtest.h>

#include <optional>

// Only the last ";" starts a comment, and the blanks before it go too. Trailing blanks with no ";"
// stay, so "no comment  " is unchanged while "  ; only a comment" becomes empty.
TEST(StripComment, CutsAtTheLastSemicolonAndTheBlanksBeforeIt)
{
    const struct {
        std::wstring value;
        std::wstring expected;
    } cases[] = {
        {L"Aero 5100, Aero 5200 \t; models", L"Aero 5100, Aero 5200"},
        {L"1;", L"1"},
        {L"a;b ; c", L"a;b"},  // the last ";" counts: the first one stays
        {L"no comment  ", L"no comment  "},
        {L"  ; only a comment", L""},
    };
    for (const auto& c : cases) {
        std::wstring value = c.value;
        StripComment(value);
        EXPECT_EQ(c.expected, value) << c.value;
    }
}

// SplitList drops blanks after each comma and skips empty entries between separators. It keeps a
// blank before a comma and keeps one final empty entry. So "A,,\t,B" gives A and B, while "A," and
// "A, " give A and "". Empty text gives no entries.
TEST(SplitList, SkipsBlanksAfterSeparatorsAndKeepsThemBefore)
{
    const struct {
        std::wstring text;
        StringList expected;
    } cases[] = {
        {L"A,B", {L"A", L"B"}},
        {L" A ,\t B", {L"A ", L"B"}},
        {L"A,,\t,B", {L"A", L"B"}},
        {L"A,", {L"A", L""}},
        {L"A, ", {L"A", L""}},
        {L"Big Model,Small", {L"Big Model", L"Small"}},
        {L"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, SplitList(c.text)) << c.text;
}

// ListNames splits on commas and tabs but keeps a blank at the start of a name, so "A,, B" gives A
// and " B". A trailing separator run yields one empty name. An empty first name, as in ",A,B",
// yields nothing at all.
TEST(ListNames, WalksNamesKeepingBlanksAndStopsAtAnEmptyFirstName)
{
    const struct {
        std::wstring value;
        StringList expected;
    } cases[] = {
        {L"A,B\tC", {L"A", L"B", L"C"}},
        {L"A,, B", {L"A", L" B"}},
        {L",A,B", {}},
        {L"A,", {L"A", L""}},
        {L"A,\t,", {L"A", L""}},
        {L"A", {L"A"}},
        {L"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ListNames(c.value)) << c.value;
}

// SixWord takes yes/true/1 and no/false/0 in any letter case, and refuses empty text and "yes "
// with its trailing blank. Lenient also reads empty as false. Digit takes only "1", "0" and empty,
// where empty is false.
TEST(ParseBoolean, ThreeFamilies)
{
    const auto six = BooleanFamily::SixWord;
    const auto lenient = BooleanFamily::Lenient;
    const auto digit = BooleanFamily::Digit;
    const struct {
        std::wstring value;
        BooleanFamily family;
        std::optional<bool> expected;
    } cases[] = {
        {L"YES", six, true}, {L"True", six, true}, {L"1", six, true},
        {L"no", six, false}, {L"FALSE", six, false}, {L"0", six, false},
        {L"", six, std::nullopt}, {L"y", six, std::nullopt}, {L"yes ", six, std::nullopt},
        {L"", lenient, false}, {L"Yes", lenient, true}, {L"maybe", lenient, std::nullopt},
        {L"", digit, false}, {L"1", digit, true}, {L"0", digit, false},
        {L"yes", digit, std::nullopt}, {L"no", digit, std::nullopt}, {L"2", digit, std::nullopt},
        // Only A to Z fold: the long s, which Unicode upper-cases to S, does not make "yes".
        {L"ye\u017f", six, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ParseBoolean(c.value, c.family)) << c.value << " family " << static_cast<int>(c.family);
}

// "no" and "0" are the off value for both parsers, but only the reboot parser takes "false". Every
// other keyword belongs to exactly one parser, and both refuse empty text.
TEST(ParseRebootAndDetect, KeywordsAndRejections)
{
    const struct {
        std::wstring value;
        std::optional<int> reboot;
        std::optional<int> detect;
    } cases[] = {
        {L"no", RebootNo, DetectModeNone},
        {L"0", RebootNo, DetectModeNone},
        {L"false", RebootNo, std::nullopt},
        {L"Yes", RebootYes, std::nullopt},
        {L"before", RebootBefore, std::nullopt},
        {L"AFTER", RebootAfter, std::nullopt},
        {L"both", RebootBoth, std::nullopt},
        {L"shutdown", RebootShutdown, std::nullopt},
        {L"Static", std::nullopt, DetectModeStatic},
        {L"dynamic", std::nullopt, DetectModeDynamic},
        {L"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reboot, ParseRebootMode(c.value)) << c.value;
        EXPECT_EQ(c.detect, ParseDetectMode(c.value)) << c.value;
    }
}

// The leading sign and digits are read and the rest is ignored, so "12abc" gives 12. Text without
// digits gives nothing. "-0" is refused while "0" and "0x" give 0, and an overflowing value is
// clamped to the largest int.
TEST(ParseNumber, LeadingDigitsAndTheZeroRule)
{
    const struct {
        std::wstring value;
        std::optional<int> expected;
    } cases[] = {
        {L"12", 12}, {L"-3", -3}, {L"+7", 7}, {L"12abc", 12}, {L"0", 0}, {L"007", 7}, {L"0x", 0},
        {L"abc", std::nullopt}, {L"", std::nullopt}, {L"-0", std::nullopt}, {L"99999999999", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ParseNumber(c.value)) << c.value;
}

TEST(PercentLineBreaks, EveryPercentBecomesALineBreak)
{
    // Two percent signs in a row give an empty line between the two breaks.
    EXPECT_EQ(L"one\r\ntwo\r\n\r\nthree", PercentLineBreaks(L"one%two%%three"));
}

// Detection looks at up to three leading bytes. A complete mark picks its encoding. A mark prefix
// with nothing after it counts as empty. A prefix followed by other bytes, or any other start, is
// ANSI. A missing file is CannotOpen.
TEST(DetectEncoding, ByTheFirstBytes)
{
    TempFolder folder;
    const struct {
        std::string bytes;
        CatalogueEncoding expected;
    } cases[] = {
        {"", EncodingEmpty},
        {"\xFF\xFE[", EncodingUtf16LE},
        {"\xFF" "A", EncodingAnsi},
        {"\xFF", EncodingEmpty},
        {"\xFE\xFF", EncodingUtf16BE},
        {"\xFE" "A", EncodingAnsi},
        {"\xFE", EncodingEmpty},
        {"\xEF\xBB\xBF", EncodingUtf8},
        {"\xEF\xBB", EncodingEmpty},
        {"\xEF", EncodingEmpty},
        {"\xEF" "A", EncodingAnsi},
        {"\xEF\xBB" "A", EncodingAnsi},
        {"[System]", EncodingAnsi},
        {std::string("[\0S\0", 4), EncodingAnsi},  // a mark-less UTF-16 copy has no mark to detect
    };
    for (const auto& c : cases) {
        // Each case rewrites the same file, so one loop covers every byte pattern.
        ASSERT_TRUE(WriteFileBytes(folder / L"X.INI", c.bytes));
        EXPECT_EQ(c.expected, DetectEncoding(folder / L"X.INI")) << testing::PrintToString(c.bytes);
    }
    EXPECT_EQ(EncodingCannotOpen, DetectEncoding(folder / L"MISSING.INI"));
}

// The text is encoded as UTF-8 without its 3-byte mark, then widened byte for byte through the
// ANSI code page. DecodeUtf8FromAnsi must recover the original characters from that widened text.
TEST(DecodeUtf8FromAnsi, RestoresTextHandedThroughAsAnsiCharacters)
{
    std::string utf8 = EncodeText(L"Caf\u00e9 \u00dcbersicht \u20ac", TextEncoding::Utf8Bom).substr(3);
    std::wstring asAnsi(utf8.size(), L'\0');
    MultiByteToWideChar(CP_ACP, 0, utf8.data(), static_cast<int>(utf8.size()), &asAnsi[0],
                        static_cast<int>(asAnsi.size()));
    EXPECT_EQ(L"Caf\u00e9 \u00dcbersicht \u20ac", DecodeUtf8FromAnsi(asAnsi));
}

// The catalogue encoding argument alone decides the decoding; the file's own mark is not
// consulted, as the last row shows.
TEST(ReadDescriptionFile, DecodedByTheCatalogueEncodingNotByTheFileMark)
{
    TempFolder folder;
    const std::wstring text = L"Gr\u00fc\u00dfe\r\nline two";
    const struct {
        TextEncoding file;
        CatalogueEncoding catalogue;
        std::wstring expected;
    } cases[] = {
        {TextEncoding::Utf16LeBom, EncodingUtf16LE, text},
        {TextEncoding::Utf16BeBom, EncodingUtf16BE, text},
        {TextEncoding::Utf8Bom, EncodingUtf8, text},
        {TextEncoding::Ansi, EncodingAnsi, text},
        // Under an 8-bit catalogue a UTF-16 file is taken byte by byte: its mark as two
        // characters, then the text ends at the first NUL byte.
        {TextEncoding::Utf16LeBom, EncodingAnsi, L"\u00ff\u00feG"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileBytes(folder / L"D.TXT", EncodeText(text, c.file)));
        std::wstring read;
        EXPECT_EQ(DescriptionRead::Read, ReadDescriptionFile(folder / L"D.TXT", c.catalogue, read));
        EXPECT_EQ(c.expected, read) << static_cast<int>(c.file) << " as " << c.catalogue;
    }
}

// Reading stops at 16384 characters of a 20000-byte file. A missing file reports CannotOpen, and
// so does a file another handle holds open with only read sharing.
TEST(ReadDescriptionFile, ReadsAtMost16KBAndTellsOpenFromReadFailures)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder / L"BIG.TXT", std::string(20000, 'x')));
    std::wstring read;
    EXPECT_EQ(DescriptionRead::Read, ReadDescriptionFile(folder / L"BIG.TXT", EncodingAnsi, read));
    EXPECT_EQ(16384u, read.size());
    EXPECT_EQ(DescriptionRead::CannotOpen, ReadDescriptionFile(folder / L"NONE.TXT", EncodingAnsi, read));
    // A file another program holds open cannot be opened for the exclusive read.
    HANDLE held = CreateFileW((folder / L"BIG.TXT").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    EXPECT_EQ(DescriptionRead::CannotOpen, ReadDescriptionFile(folder / L"BIG.TXT", EncodingAnsi, read));
    CloseHandle(held);
    // A file that opens but whose bytes cannot be read (the unreadable start of a process image).
    EXPECT_EQ(DescriptionRead::CannotRead, ReadDescriptionFile(L"Z:\\proc\\self\\mem", EncodingAnsi, read));
}

// The worker thread writes text and result here. The test reads result only after the thread is
// known to have ended.
struct AsideRead {
    std::wstring path;
    std::wstring text;
    DescriptionRead result = DescriptionRead::Read;
};

// Thread entry point: performs one ANSI description read into the AsideRead it is handed.
DWORD WINAPI ReadAside(void* context)
{
    AsideRead& r = *static_cast<AsideRead*>(context);
    r.result = ReadDescriptionFile(r.path, EncodingAnsi, r.text);
    return 0;
}

// The read runs aside so that a read that waits fails the test instead of hanging it; nothing
// when it did not end in time.
std::optional<DescriptionRead> ReadWithin10Seconds(const std::wstring& path)
{
    // Allocated on the heap so that a worker still running after the wait keeps valid storage. The
    // object is deleted only once the thread is known to have ended.
    AsideRead* read = new AsideRead{path};
    HANDLE thread = CreateThread(nullptr, 0, ReadAside, read, 0, nullptr);
    if (!thread)
        return std::nullopt;
    // Only WAIT_OBJECT_0 means the thread ended; a timeout or a failed wait both count as not
    // ended.
    bool ended = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
    CloseHandle(thread);
    if (!ended)
        return std::nullopt;  // the thread still owns `read`
    DescriptionRead result = read->result;
    delete read;
    return result;
}

// A device name opens a device, whose read would wait for input: it counts as a file that cannot
// be opened.
TEST(ReadDescriptionFile, DeviceNamesAreNotDescriptionFiles)
{
    TempFolder folder;
    // Reserved device names are tried bare, with an extension, in lower case and with superscript
    // digits. Each must be refused as CannotOpen before any read could wait.
    for (const wchar_t* device : {L"COM1", L"AUX", L"CON", L"aux.txt", L"COM\u00B9", L"lpt\u00B3.txt"}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(DescriptionRead::CannotOpen, ReadWithin10Seconds(folder / device)) << "the read waits on the device";
    }
}

// What opens but is no file on disk (here a pipe, whose read would wait for the other end) is
// refused after the open, whatever its name.
TEST(ReadDescriptionFile, OnlyAFileOnDiskIsRead)
{
    // A server pipe with no client: opening it succeeds, so the reader has to refuse it by its
    // type after the open.
    const wchar_t pipeName[] = L"\\\\.\\pipe\\corvane-description";
    HANDLE pipe = CreateNamedPipeW(pipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
    EXPECT_EQ(DescriptionRead::CannotOpen, ReadWithin10Seconds(pipeName)) << "the read waits on the pipe";
    CloseHandle(pipe);
}
