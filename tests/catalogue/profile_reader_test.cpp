/*
 * Unit tests for ProfileReader on text given straight to Parse or read from a file. They cover
 * which bracketed lines open sections, how values are trimmed and unquoted, how defaults and cut
 * values are reported, how bytes are decoded by their mark, and where each value stands in the
 * text. Parsed is the usual entry point. The decoding tests pass bytes through DecodeProfileBytes
 * before Parse, and the last test reads positions back through FindSection, ValueLocation and
 * Lines.
 */
#include "catalogue/profile_reader.h"
#include "catalogue_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds a reader straight from text, with no file or decoding step.
ProfileReader Parsed(const std::wstring& text)
{
    ProfileReader profile;
    profile.Parse(text);
    return profile;
}

} // namespace

TEST(ProfileReader, SectionsInFileOrderFoundWithoutRegardToCase)
{
    // A key before any section is dropped and a bracketed name is trimmed. An unclosed '[' opens
    // nothing, so its key C joins "Item One". An empty "[]" is not listed, and text after ']' does
    // not stop the section from opening.
    ProfileReader profile = Parsed(L"top=ignored\r\n[System]\r\nA=1\r\n[ Item One ]\r\n[Broken\r\nC=3\r\n[]\r\nB=2\r\n"
                                   L"[system]\r\nA=2\r\n[Last] trailing text\r\n");
    EXPECT_EQ((StringList{L"System", L"Item One", L"system", L"Last"}), profile.SectionNames());
    // 28 counts the four names with one null each: 6 + 8 + 6 + 4 characters plus 4 nulls.
    EXPECT_EQ(std::wstring(L"System\0Item One\0system\0Last\0", 28).size(), profile.SectionNamesLength());
    EXPECT_EQ(L"1", profile.GetString(L"SYSTEM", L"a", L"d"));  // the first section of a name wins
    EXPECT_TRUE(profile.HasSection(L"item one"));
    EXPECT_EQ(L"3", profile.GetString(L"Item One", L"C", L"d"));  // "[Broken" opened no section
    EXPECT_FALSE(profile.HasSection(L"Broken"));
    EXPECT_EQ(L"d", profile.GetString(L"Missing", L"A", L"d"));
}

TEST(ProfileReader, ValuesBlanksQuotesCommentsAndDefaults)
{
    ProfileReader profile = Parsed(L"[S]\r\n"
                                   L"  Plain \t=\t value with  blanks \t\r\n"
                                   L"Quoted=\"  kept inside  \"\r\n"
                                   L"Single='x'\r\n"
                                   L"Mismatched=\"x'\r\n"
                                   L"Lone=\"\r\n"
                                   L"Empty=\"\"\r\n"
                                   L"Inner=\"a\"b\"\r\n"
                                   L";Commented=no\r\n"
                                   L"Commented=yes\r\n"
                                   L"first=1\r\nFIRST=2\r\n"
                                   L"NoEquals\r\n"
                                   L"Equals=a=b\r\n"
                                   L"Cr=one\rNext=two\n");
    // Blanks are trimmed before quotes are looked at, and only a matching outer pair, double or
    // single, is removed. A line without '=' defines nothing. The value is everything after the
    // first '='. A lone CR or LF ends a line. Of two keys that differ only in case, the first
    // wins. The default comes back without its trailing blanks.
    const struct {
        const wchar_t* key;
        std::wstring expected;
    } cases[] = {
        {L"plain", L"value with  blanks"}, {L"Quoted", L"  kept inside  "}, {L"Single", L"x"},
        {L"Mismatched", L"\"x'"},        {L"Lone", L"\""},                  {L"Empty", L""},
        {L"Inner", L"a\"b"},             {L"Commented", L"yes"},            {L"First", L"1"},
        {L"NoEquals", L"default"},       {L"Equals", L"a=b"},               {L"Cr", L"one"},
        {L"Next", L"two"},               {L"Missing", L"default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, profile.GetString(L"S", c.key, L"default  ")) << c.key;
}

TEST(ProfileReader, TruncationSentinels)
{
    const size_t size = ProfileReader::kBufferSize;
    // The reader returns at most kBufferSize - 1 characters, so Exact and Over report the same
    // length and only Fits shows its real size.
    ProfileReader profile = Parsed(L"[S]\r\nExact=" + std::wstring(size - 1, L'e') + L"\r\nOver=" +
                                   std::wstring(size + 100, L'o') + L"\r\nFits=" + std::wstring(size - 2, L'f') + L"\r\n");
    EXPECT_EQ(size - 1, profile.GetString(L"S", L"Exact", L"").size());
    EXPECT_EQ(size - 1, profile.GetString(L"S", L"Over", L"").size());
    EXPECT_EQ(size - 2, profile.GetString(L"S", L"Fits", L"").size());

    // Names of 99 characters take 100 with their terminators.
    auto namesOf = [](size_t count, size_t extra) {
        std::wstring text;
        for (size_t i = 0; i < count; ++i)
            text += L"[" + std::wstring(94, L'n') + std::to_wstring(10000 + i) + L"]\r\n";
        return Parsed(text + L"[" + std::wstring(extra, L'x') + L"]\r\n").SectionNamesLength();
    };
    EXPECT_EQ(32765u, namesOf(327, 64));  // 32,700 + 65
    EXPECT_EQ(size - 2, namesOf(327, 65));  // exactly fills: reported like a cut list
    // 400 names overflow the buffer, and the length is reported as size - 2, as for a cut list.
    EXPECT_EQ(size - 2, namesOf(400, 1));
    // Text without any section reports zero.
    EXPECT_EQ(0u, Parsed(L"; nothing\r\nkey=value\r\n").SectionNamesLength());
}

TEST(ProfileReader, DecodesByMarkAndRecognisesUtf16WithoutMark)
{
    const std::wstring text = L"[System]\r\nTitle=Caf\u00e9\r\n";
    // Every encoding is made from the same text, so the accented character must survive each round
    // trip. Utf16LeNoBom checks that UTF-16 is recognised without a mark.
    for (TextEncoding encoding : {TextEncoding::Ansi, TextEncoding::Utf16LeBom, TextEncoding::Utf16BeBom,
                                  TextEncoding::Utf16LeNoBom}) {
        ProfileReader profile;
        profile.Parse(DecodeProfileBytes(EncodeText(text, encoding)));
        EXPECT_EQ((StringList{L"System"}), profile.SectionNames()) << static_cast<int>(encoding);
        EXPECT_EQ(L"Caf\u00e9", profile.GetString(L"System", L"Title", L"")) << static_cast<int>(encoding);
    }
}

TEST(ProfileReader, Utf8IsHandedThroughAsAnsiWithItsMarkJoiningTheFirstLine)
{
    ProfileReader profile;
    // The UTF-8 mark is read as ANSI characters placed before "[System]", so that line no longer
    // starts with '[' and opens no section. The é arrives as its two UTF-8 bytes, taken as two
    // characters.
    profile.Parse(DecodeProfileBytes(EncodeText(L"[System]\r\nA=1\r\n[Item]\r\nTitle=\u00e9\r\n", TextEncoding::Utf8Bom)));
    EXPECT_EQ((StringList{L"Item"}), profile.SectionNames());
    EXPECT_EQ(L"\u00c3\u00a9", profile.GetString(L"Item", L"Title", L""));
}

TEST(ProfileReader, LoadReadsTheFileAndAMissingFileHasNoSections)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder / L"A.INI", EncodeText(L"[S]\r\nK=V\r\n", TextEncoding::Utf16LeNoBom)));
    ProfileReader profile;
    EXPECT_TRUE(profile.Load(folder / L"A.INI"));
    EXPECT_EQ(L"V", profile.GetString(L"s", L"k", L""));
    // A failed Load leaves none of the sections of the file read before.
    EXPECT_FALSE(profile.Load(folder / L"NONE.INI"));
    EXPECT_EQ(0u, profile.SectionNamesLength());
}

// Every key keeps where it stands: "\r\n", a lone "\n" and a lone "\r" each end one line; the
// column is that of the value after blanks and quotes; a missing key points at its section.
TEST(ProfileReader, KeepsTheLineAndColumnOfEachValue)
{
    // Lines are 1 the comment, 2 [System] ended by LF, 3 "A = 1" ended by a lone CR, 4 the quoted
    // B, 5 blank, 6 [Item], 7 "A=", 8 "A=again" and 9 "  [Late]". So B's column 6 is just past its
    // quote, and Late's column 3 is its '['.
    ProfileReader profile = Parsed(L"; comment\r\n[System]\nA = 1\r  B=\"two\"\r\n\r\n[Item]\r\nA=\r\nA=again\r\n  [Late]\r\n");
    const size_t system = profile.FindSection(L"System");
    const size_t item = profile.FindSection(L"Item");
    struct Case {
        size_t section;
        const wchar_t* key;
        size_t line, column;
    } cases[] = {
        {system, L"A", 3, 5}, {system, L"b", 4, 6}, {system, L"Missing", 2, 1},
        {item, L"A", 7, 3},   // the first of a repeated key
        {profile.FindSection(L"Late"), L"X", 9, 3},
    };
    for (const Case& c : cases) {
        TextLocation at = profile.ValueLocation(c.section, c.key);
        EXPECT_EQ(c.line, at.line) << c.key;
        EXPECT_EQ(c.column, at.column) << c.key;
    }
    EXPECT_EQ(0u, profile.ValueLocation(ProfileReader::kNoSection, L"A").line);

    ASSERT_EQ(3u, profile.SectionCount());
    EXPECT_EQ(L"Item", profile.SectionName(1));
    // Lines keeps both copies of the repeated key in file order, although lookups return the
    // first. keyAt is where the key itself starts.
    std::vector<ProfileReader::KeyLine> lines = profile.Lines(item);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"again", lines[1].value);
    EXPECT_EQ(8u, lines[1].keyAt.line);
    EXPECT_EQ(1u, lines[1].keyAt.column);
}
