// Thousands of damaged catalogues: the load never crashes or hangs, and a failed load shows
// exactly one catalogue message (filter messages of CTO and CBCD modes aside).
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "catalogue_fixture.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Number of damaged catalogues loaded. The failure-rate bounds at the end are fractions of it.
const unsigned kCatalogues = 2000;

// Whether `text` can be `format` with its %s and %d filled in: the literal pieces between the
// conversions appear in order, the first at the start and the last at the end.
bool MatchesFormat(const std::wstring& text, const std::wstring& format)
{
    // pieces starts with one empty string, so the text before the first conversion always has a
    // slot. Each %s or %d starts a new piece.
    std::vector<std::wstring> pieces(1);
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size() && (format[i + 1] == L's' || format[i + 1] == L'd')) {
            pieces.emplace_back();
            ++i;
        } else {
            pieces.back() += format[i];
        }
    }
    // A format with no conversions must match the whole text.
    if (pieces.size() == 1)
        return text == pieces[0];
    const std::wstring& last = pieces.back();
    // The first piece must be a prefix and the last a suffix, and the text must be long enough
    // that the two do not overlap. For example, "A %s B %d C" splits into "A ", " B " and " C".
    if (text.compare(0, pieces[0].size(), pieces[0]) != 0 || text.size() < pieces[0].size() + last.size() ||
        text.compare(text.size() - last.size(), last.size(), last) != 0)
        return false;
    size_t position = pieces[0].size();
    // Middle pieces are searched left to right, each after the one before. Taking the earliest
    // match leaves the most room for the rest.
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        position = text.find(pieces[i], position);
        if (position == std::wstring::npos)
            return false;
        position += pieces[i].size();
    }
    // The last middle piece must end before the suffix starts.
    return position <= text.size() - last.size();
}

// Tells whether the text is one of the listed catalogue messages. With onlyTooLong, only the
// IDS_CATALOGUE_STRING_TOO_LONG format is accepted.
bool IsCatalogueMessage(const std::wstring& text, bool onlyTooLong)
{
    static const UINT ids[] = {
        IDS_CATALOGUE_SYSTEM_NOT_FIRST, IDS_CATALOGUE_NOT_FOUND, IDS_CATALOGUE_SECTION_NAMES_BROKEN,
        IDS_CATALOGUE_SECTION_NOT_FOUND, IDS_CATALOGUE_STRING_EMPTY_OR_TOO_LONG, IDS_CATALOGUE_STRING_TOO_LONG,
        IDS_CATALOGUE_INVALID_NUMBER, IDS_CATALOGUE_INVALID_BOOLEAN, IDS_CATALOGUE_TAG_NOT_FOUND,
        IDS_CATALOGUE_DESCRIPTION_UNREADABLE, IDS_CATALOGUE_NO_MAKE_DISKETTE_COMMAND,
        IDS_CATALOGUE_NUMBER_OUT_OF_RANGE, IDS_CATALOGUE_INVALID_REBOOT, IDS_CATALOGUE_MODEL_NOT_FOUND,
        IDS_CATALOGUE_INVALID_DETECT,
    };
    if (onlyTooLong)
        return MatchesFormat(text, ResourceString(IDS_CATALOGUE_STRING_TOO_LONG));
    return std::any_of(std::begin(ids), std::end(ids), [&](UINT id) { return MatchesFormat(text, ResourceString(id)); });
}

// This catalogue loads cleanly, which is asserted before the rounds. Its five items carry
// dependencies, exclusions, a description file, reboot, detect, destination, a CTO part number and
// commands, so mutations reach many kinds of key.
std::wstring BaseCatalogue()
{
    return CatalogueText({
        SystemSection().Set(L"InstallVersion", L"1.07").Set(L"Partitions", L"1").Set(L"CustomSystemInstall", L"no")
            .Set(L"BootCDCommand", L"BOOT.EXE").Set(L"BootCDDisk", L"1").Set(L"BootCDPath", L"BOOT")
            .Set(L"SupportCTO", L"0").Set(L"SupportCBCD", L"0"),
        ItemSection(L"WINXP", L"Windows", L"0").Set(L"OS", L"yes").Set(L"OSType", L"Windows XP"),
        ItemSection(L"CHIPSET", L"Chipset", L"1").Set(L"Models", L"Aero 5100").Set(L"Factory", L"yes"),
        ItemSection(L"VIDEO", L"Video", L"5").Set(L"Dependencies", L"CHIPSET").Set(L"DescriptionFile", L"DESC.TXT")
            .Set(L"Reboot", L"after").Set(L"Detect", L"dynamic").Set(L"AutoCommand", L"SETUP.EXE -s"),
        ItemSection(L"SOUND", L"Sound", L"7").Set(L"Dependencies", L"CHIPSET,VIDEO").Set(L"Exclusions", L"MODEM")
            .Set(L"Description", L"Plays%sound").Set(L"Destination", L"U,UT").Set(L"CTOPartNumber", L"PN4711"),
        ItemSection(L"MODEM", L"Modem", L"7").Set(L"Visible", L"no").Set(L"Corvane", L"yes")
            .Set(L"ManualCommand", L"SETUP.EXE -x /q"),
    });
}

// Seeded mutator: on the same build, the same seed yields the same run of catalogues, so a failing
// round can be repeated.
class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) {}

    std::wstring Mutate(std::wstring text)
    {
        // Applies one to four mutations, each to the result of the one before.
        for (unsigned n = Pick(4) + 1; n > 0; --n)
            text = MutateOnce(text);
        return text;
    }

    TextEncoding Encoding()
    {
        // Ansi is listed three times, so it is picked three times in seven.
        const TextEncoding encodings[] = {TextEncoding::Ansi, TextEncoding::Ansi, TextEncoding::Ansi,
                                          TextEncoding::Utf8Bom, TextEncoding::Utf16LeBom, TextEncoding::Utf16BeBom,
                                          TextEncoding::Utf16LeNoBom};
        return encodings[Pick(7)];
    }

    // Now and then damage the bytes themselves: a flipped byte or a cut file.
    std::string DamageBytes(std::string bytes)
    {
        // Only one call in eight does any damage. Half of those overwrite one byte with a random
        // value, and the other half cut the file to a random shorter length, which may be zero.
        // The empty check keeps Pick from ever getting a count of zero.
        if (bytes.empty() || Pick(8) != 0)
            return bytes;
        if (Pick(2) == 0)
            bytes[Pick(bytes.size())] = static_cast<char>(Pick(256));
        else
            bytes.resize(Pick(bytes.size()));
        return bytes;
    }

private:
    // Returns a uniform index from 0 to count - 1. A count of zero would make count - 1 wrap
    // around.
    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random_); }

    // Splits on CRLF only, so a lone CR or LF inserted by an earlier mutation stays inside its
    // line. Text without any CRLF is one line, and a trailing CRLF leaves an empty last line. The
    // result is never empty, so Pick(lines.size()) is always valid.
    std::vector<std::wstring> Lines(const std::wstring& text)
    {
        std::vector<std::wstring> lines;
        size_t begin = 0;
        for (size_t end; (end = text.find(L"\r\n", begin)) != std::wstring::npos; begin = end + 2)
            lines.push_back(text.substr(begin, end - begin));
        lines.push_back(text.substr(begin));
        return lines;
    }

    // Inverse of Lines: rejoining an unchanged split gives back the same text.
    std::wstring Joined(const std::vector<std::wstring>& lines)
    {
        std::wstring text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i ? L"\r\n" : L"") + lines[i];
        return text;
    }

    // Replacement values: booleans, numbers, keywords, list and comment syntax, quotes, item and
    // model names, and two very long strings.
    std::wstring Token()
    {
        static const std::wstring tokens[] = {
            L"", L"yes", L"no", L"maybe", L"0", L"1", L"-5", L"3", L"abc", L"shutdown", L"static", L"false", L"?",
            L"Any OS", L"Windows 7", L";", L"x ; c", L",", L",,SOUND", L"\"", L"''", L"SOUND", L"NOSUCH", L"Aero 9000",
            L"Aero 5100,Aero 9000", L"%", L"U", L"1.00", std::wstring(32767, L'z'), std::wstring(33000, L'w'),
        };
        return tokens[Pick(sizeof tokens / sizeof tokens[0])];
    }

    std::wstring MutateOnce(const std::wstring& text)
    {
        std::vector<std::wstring> lines = Lines(text);
        size_t at = Pick(lines.size());
        // Eight kinds of damage: delete a line, copy it to a random place, swap two lines, replace
        // the value, insert one character, erase characters, insert a section header, or, as the
        // default, append a line break, another line and a token.
        switch (Pick(8)) {
        case 0: lines.erase(lines.begin() + at); break;
        case 1: lines.insert(lines.begin() + Pick(lines.size()), lines[at]); break;
        case 2: std::swap(lines[at], lines[Pick(lines.size())]); break;
        case 3: {
            size_t equals = lines[at].find(L'=');
            // A line without '=' gains one, so the token always ends up as a value.
            lines[at] = (equals == std::wstring::npos ? lines[at] + L"=" : lines[at].substr(0, equals + 1)) + Token();
            break;
        }
        case 4: {
            static const wchar_t marks[] = {L'[', L']', L'=', L';', L',', L'\t', L' ', L'"', L'\r', L'\n', L'\0',
                                            0xE9, 0xFEFF, 0xD800};
            std::wstring& line = lines[at];
            // One time in four any UTF-16 unit is inserted. Otherwise a mark is picked, and the
            // marks include syntax characters, NUL, a byte-order mark and a lone high surrogate.
            wchar_t mark = Pick(4) == 0 ? static_cast<wchar_t>(Pick(0x10000)) : marks[Pick(sizeof marks / sizeof marks[0])];
            line.insert(line.begin() + Pick(line.size() + 1), mark);
            break;
        }
        case 5: {
            std::wstring& line = lines[at];
            if (!line.empty())
                line.erase(Pick(line.size()), Pick(line.size()) + 1);
            break;
        }
        case 6: {
            static const wchar_t* names[] = {L"[System]", L"[SYSTEM]", L"[]", L"[SOUND]", L"[sound]", L"[X", L"[MODEM]"};
            lines.insert(lines.begin() + at, names[Pick(sizeof names / sizeof names[0])]);
            break;
        }
        // The inserted CRLF puts two lines into one entry, and Joined and the next Lines call
        // separate them.
        default: lines[at] = lines[at] + L"\r\n" + lines[Pick(lines.size())] + Token(); break;
        }
        return Joined(lines);
    }

    std::mt19937 random_;
};

// Every index the model hands out names an item; the lists ascend; the titles are in order.
void ExpectConsistentModel(const CInstallObjectArray& catalogue, unsigned round)
{
    const size_t size = catalogue.GetSize();
    auto valid = [&](const IndexList& list) {
        return std::all_of(list.begin(), list.end(), [&](unsigned index) { return index < size; });
    };
    for (const IndexList* list : {&catalogue.AutoList, &catalogue.ManualList, &catalogue.VisibleList})
        EXPECT_TRUE(valid(*list) && std::is_sorted(list->begin(), list->end())) << "round " << round;
    for (size_t i = 0; i < size; ++i) {
        const CInstallObject& item = catalogue.GetAt(i);
        EXPECT_TRUE(valid(item.DependsOn) && valid(item.RequiredBy) && valid(item.ExcludedWith)) << "round " << round;
        if (i > 0) {
            // Adjacent titles must not decrease.
            EXPECT_LE(catalogue.GetAt(i - 1).Title, item.Title) << "round " << round;
        }
    }
}

} // namespace

TEST_F(CatalogueTest, DamagedCataloguesFailWithOneMessageOrLoadConsistently)
{
    // DESC.TXT exists so the base catalogue's DescriptionFile can be read.
    ASSERT_TRUE(WriteFileBytes(cd / L"DESC.TXT", "A description."));
    const std::wstring base = BaseCatalogue();
    WriteCatalogue(base);
    ASSERT_TRUE(ReadCatalogue(catalogue, false));
    ASSERT_EQ(5u, catalogue.GetSize());
    ASSERT_TRUE(boxes.shown().empty());
    Mutator mutator(20240611);
    unsigned failures = 0;
    for (unsigned round = 0; round < kCatalogues; ++round) {
        // Flags are reset each round because a load may turn on CTO or CBCD mode, and those modes
        // change how many messages are allowed.
        Modes() = ModeFlags();
        CInstallObjectArray loaded;
        TextEncoding encoding = mutator.Encoding();
        ASSERT_TRUE(WriteFileBytes(CatalogueEnv().catalogPath,
                                   mutator.DamageBytes(EncodeText(mutator.Mutate(base), encoding))));
        // boxes keeps every message of the test, so only those shown since this round began are
        // taken.
        size_t before = boxes.shown().size();
        bool ok = ReadCatalogue(loaded, false);
        std::vector<ShownMessage> shown(boxes.shown().begin() + before, boxes.shown().end());
        // Read after the load, so the modes set by this round's catalogue decide which rule
        // applies.
        bool filtering = Modes().CTOMode || Modes().CBCDMode;
        failures += ok ? 0 : 1;
        if (ok)
            ExpectConsistentModel(loaded, round);
        // Without filtering, a load shows nothing on success and exactly one message on failure.
        // With filtering, a failure shows at least one message, and a success may show some.
        if (!filtering) {
            ASSERT_EQ(ok ? 0u : 1u, shown.size()) << "round " << round;
        } else if (!ok) {
            ASSERT_LE(1u, shown.size()) << "round " << round;
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            // Every message of a successful load, and every message but the last of a failed one,
            // must be in the too-long format. The last message of a failed load may be any listed
            // message.
            bool filterMessage = ok || i + 1 < shown.size();
            EXPECT_TRUE(IsCatalogueMessage(shown[i].text, filterMessage)) << "round " << round << ": " << shown[i].text.substr(0, 200);
            EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), shown[i].type) << "round " << round;
        }
    }
    // The damage must reach both outcomes, or the test proves little.
    EXPECT_GT(failures, kCatalogues / 10);
    EXPECT_LT(failures, kCatalogues * 9 / 10);
}
