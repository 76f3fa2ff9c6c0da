// The checker as a linter: every mistake of an author's catalogue with its line, column, severity
// and rule, alone and all in one file; the errors' texts are INSTALL.EXE's messages.
#include "catcheck_fixture.h"

#include "framework/format.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// A clean catalogue, one line a string; the ";" lines are room for the mistakes.
const std::vector<std::string> kCleanLines = {
    "[System]",                       // 1
    "ModelName=X Series",             // 2
    "ModelID=Corvane X100,Corvane X200",
    "TempInstallPath=C:\\KTLXTMP",
    "InstallStart=1",                 // 5
    ";",
    "[A]",
    "Title=Alpha",
    "Level=1",
    "Factory=yes",                    // 10
    "Minimum=no",
    "Reboot=no",
    "AutoPath=APPS",
    "AutoCommand=SETUP.EXE -s",
    "ManualPath=BIN",                 // 15
    "ManualCommand=SETUP.EXE",
    "Dependencies=",
    "Exclusions=",
    "Visible=yes",
    ";",                              // 20
    "[B]",
    "Title=Beta",
    "Level=2",
    "Factory=yes",
    "Minimum=no",                     // 25
    "Reboot=no",
    "AutoPath=APPS",
    "AutoCommand=SETUP.EXE -s",
    "ManualPath=BIN",
    "ManualCommand=SETUP.EXE",        // 30
    "Dependencies=A",
    "Exclusions=",
    "Visible=yes",
    ";",
    "[C]",                            // 35
    "Title=Gamma",
    "Level=3",
    "Factory=no",
    "Minimum=no",
    "Reboot=no",                      // 40
    "AutoPath=APPS",
    "AutoCommand=SETUP.EXE -s",
    "ManualPath=BIN",
    "ManualCommand=SETUP.EXE",
    "Dependencies=",                  // 45
    "Exclusions=",
    "Visible=yes",
    ";",
    "[D]",
    "Title=Delta",                    // 50
    "Level=4",
    "Factory=no",
    "Minimum=no",
    "Reboot=no",
    "AutoPath=APPS",                  // 55
    "AutoCommand=SETUP.EXE -s",
    "ManualPath=BIN",
    "ManualCommand=SETUP.EXE",
    "Dependencies=",
    "Exclusions=",                    // 60
    "Visible=yes",
    "Models=",
    ";",
};

// Replaces the 1-based line `line` of kCleanLines with `text`.
struct Edit {
    size_t line;
    const char* text;
};

struct Mistake {
    const char* name;
    std::vector<Edit> edits;
    size_t line;
    size_t column;
    Severity severity;
    const wchar_t* rule;
    std::wstring message;  // an error's exact text; empty for a warning
};

// Formats a checker message resource with the file name CAT.INI, then the section and key, plus
// the offending name in the overload below.
std::wstring Message(UINT id, const wchar_t* section, const wchar_t* key)
{
    return Format(ResourceString(id), L"CAT.INI", section, key);
}

std::wstring Message(UINT id, const wchar_t* section, const wchar_t* key, const wchar_t* name)
{
    return Format(ResourceString(id), L"CAT.INI", section, key, name);
}

const Severity W = Severity::Warning;
const Severity E = Severity::Error;

// Each on lines of its own, so that all can stand in one file.
std::vector<Mistake> Mistakes()
{
    // Columns point into the edited line. "Level=2O" gives 8, the letter after "Level=2".
    // "Dependencies=A, C" gives 16, the blank. In the Models line, "Models=" takes columns 1–7,
    // the first name 8–19 and the comma 20, so the model missing from ModelID starts at 21.
    // "Minimum=" gives 9, just past the "=".
    return {
        {"misspelt key", {{46, "Exclusion=A"}}, 46, 1, W, L"unknown-key", L""},
        {"letter O in a number", {{23, "Level=2O"}}, 23, 8, W, L"number-trailing-text", L""},
        {"missing AutoCommand program", {{42, "AutoCommand=MISSING.EXE -s"}}, 42, 13, W, L"missing-program", L""},
        {"missing manual installer", {{58, "ManualCommand=NOSUCH.EXE"}}, 58, 15, W, L"missing-manual-program", L""},
        {"dependency with a blank", {{31, "Dependencies=A, C"}}, 31, 16, W, L"name-with-blanks", L""},
        {"dependency on no item", {{17, "Dependencies=NOPE"}}, 17, 14, W, L"no-such-item", L""},
        {"repeated section", {{63, "[A]"}}, 63, 1, W, L"duplicate-section", L""},
        {"repeated key", {{34, "Title=Again"}}, 34, 1, W, L"duplicate-key", L""},
        {"CTO models no machine matches", {{6, "SupportCTO=1"}, {48, "Models=Corvane X100\tCorvane X200"}}, 48, 8, W,
         L"model-never-matches", L""},
        {"dependency installed later", {{9, "Level=5"}}, 31, 14, W, L"dependency-installed-later", L""},
        {"default items exclude each other", {{18, "Exclusions=B"}}, 18, 12, W, L"default-items-exclude", L""},
        {"hidden from every install type", {{47, "Visible=no"}}, 47, 9, W, L"hidden-item", L""},
        {"key without its =", {{20, "Title Corvane"}}, 20, 1, W, L"ignored-line", L""},
        {"header without its ]", {{45, "[E"}}, 45, 1, W, L"unclosed-section", L""},
        {"list split by a semicolon", {{59, "Dependencies=A;B"}}, 59, 15, W, L"semicolon-in-list", L""},
        {"missing description file", {{33, "DescriptionFile=APPS\\NOTE.TXT"}}, 33, 17, W, L"missing-description-file",
         L""},
        {"OSType in the wrong case", {{19, "OSType=Windows Xp"}}, 19, 8, W, L"unknown-os", L""},
        {"reboot word", {{54, "Reboot=later"}}, 54, 8, E, L"invalid-reboot",
         Message(IDS_CATALOGUE_INVALID_REBOOT, L"D", L"Reboot")},
        {"level of letters", {{51, "Level=abc"}}, 51, 7, E, L"invalid-number",
         Message(IDS_CATALOGUE_INVALID_NUMBER, L"D", L"Level")},
        {"exclusion of no item", {{32, "Exclusions=NOPE"}}, 32, 12, E, L"exclusion-not-found",
         Message(IDS_CATALOGUE_TAG_NOT_FOUND, L"B", L"Exclusions", L"NOPE")},
        {"model not in ModelID", {{62, "Models=Corvane X100,Corvane X300"}}, 62, 21, E, L"model-not-in-modelid",
         Message(IDS_CATALOGUE_MODEL_NOT_FOUND, L"D", L"Models", L"Corvane X300")},
        {"empty required value", {{53, "Minimum="}}, 53, 9, E, L"empty-or-too-long",
         Message(IDS_CATALOGUE_STRING_EMPTY_OR_TOO_LONG, L"D", L"Minimum")},
    };
}

// Applies every edit of every mistake to a copy of the clean lines, then joins them with "\r\n".
// lines.at throws on a line outside 1..63, and a later edit of the same line wins.
std::string Catalogue(const std::vector<Mistake>& mistakes)
{
    std::vector<std::string> lines = kCleanLines;
    for (const Mistake& mistake : mistakes) {
        for (const Edit& edit : mistake.edits)
            lines.at(edit.line - 1) = edit.text;
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The CD: the clean catalogue's programs are there.
CheckReport CheckLines(const std::string& catalogue)
{
    FixtureCD cd(catalogue);
    CreateDirectoryW((cd / L"APPS").c_str(), nullptr);
    WriteFileBytes(cd / L"APPS\\SETUP.EXE", "MZ");
    CheckOptions options;
    options.version = L"1234567U-A1";  // a part number for CTO mode
    return Check(cd, options);
}

// Renders each problem as "line:column rule text" for failure output, narrowing each wide
// character one by one.
std::string Describe(const std::vector<Problem>& problems)
{
    std::string text;
    for (const Problem& p : problems)
        text += "\n  " + std::to_string(p.location.line) + ":" + std::to_string(p.location.column) + " " +
                std::string(p.rule.begin(), p.rule.end()) + " " + std::string(p.text.begin(), p.text.end());
    return text;
}

// Matches on location and rule only, so a wrong severity or text fails as a mismatch rather than
// as a missing problem.
const Problem* Find(const std::vector<Problem>& problems, const Mistake& mistake)
{
    for (const Problem& p : problems) {
        if (p.location.line == mistake.line && p.location.column == mistake.column && p.rule == mistake.rule)
            return &p;
    }
    return nullptr;
}

// The ASSERT leaves only this helper, so a calling loop goes on to the next mistake. Texts are
// compared only for errors, because warnings carry an empty expected message.
void ExpectReported(const std::vector<Problem>& problems, const Mistake& mistake)
{
    const Problem* found = Find(problems, mistake);
    ASSERT_NE(nullptr, found) << mistake.name << Describe(problems);
    EXPECT_EQ(mistake.severity, found->severity) << mistake.name;
    if (!mistake.message.empty()) {
        EXPECT_EQ(mistake.message, found->text) << mistake.name;
    }
}

} // namespace

TEST(CatalogueLint, CleanCatalogueHasNoProblem)
{
    CheckReport report = CheckLines(Catalogue({}));
    EXPECT_TRUE(report.problems.empty()) << Describe(report.problems);
    EXPECT_TRUE(report.loaded);
    // With the flag set, warnings count as problems too. Even so, a clean catalogue still gives
    // kCheckClean.
    EXPECT_EQ(kCheckClean, CheckExitCodeOf(report, true));
}

// Alone, an error stops loading and fails the check without the flag, while a warning still loads
// and passes. With the flag set, both fail.
TEST(CatalogueLint, EachMistakeAloneIsTheOneProblem)
{
    for (const Mistake& mistake : Mistakes()) {
        CheckReport report = CheckLines(Catalogue({mistake}));
        ASSERT_EQ(1u, report.problems.size()) << mistake.name << Describe(report.problems);
        ExpectReported(report.problems, mistake);
        const bool error = mistake.severity == Severity::Error;
        EXPECT_EQ(!error, report.loaded) << mistake.name;
        EXPECT_EQ(error ? kCheckProblems : kCheckClean, CheckExitCodeOf(report, false)) << mistake.name;
        EXPECT_EQ(kCheckProblems, CheckExitCodeOf(report, true)) << mistake.name;
    }
}

// One run reports them all, in file order; the load message is the first error, the one
// INSTALL.EXE stops on.
TEST(CatalogueLint, AllMistakesInOneFileAreAllReported)
{
    // The counts must be equal, so putting all the mistakes together adds no extra problems and
    // hides none. Problems must also come in non-decreasing line order.
    const std::vector<Mistake> mistakes = Mistakes();
    CheckReport report = CheckLines(Catalogue(mistakes));
    for (const Mistake& mistake : mistakes)
        ExpectReported(report.problems, mistake);
    EXPECT_EQ(mistakes.size(), report.problems.size()) << Describe(report.problems);
    for (size_t i = 1; i < report.problems.size(); ++i)
        EXPECT_LE(report.problems[i - 1].location.line, report.problems[i].location.line);
    ASSERT_TRUE(report.loadMessage.has_value());
    EXPECT_EQ(Message(IDS_CATALOGUE_MODEL_NOT_FOUND, L"D", L"Models", L"Corvane X300"), report.loadMessage->text)
        << "the first error in reading order";
    EXPECT_FALSE(report.loaded);
}

// The first error is the message the real program stops on, for the file with every mistake.
TEST(CatalogueLint, FirstErrorIsTheRealProgramsMessage)
{
    // Unlike CheckLines, APPS holds no program here, and the check runs in automatic mode with the
    // part number. The message it predicts is compared with the text the running program actually
    // shows for the same CD.
    FixtureCD cd(Catalogue(Mistakes()));
    CreateDirectoryW((cd / L"APPS").c_str(), nullptr);
    CheckOptions options;
    options.version = L"1234567U-A1";
    options.automatic = true;
    CheckReport report = Check(cd, options);
    ASSERT_TRUE(report.loadMessage.has_value());
    EXPECT_EQ(report.loadMessage->text, MessageTheProgramShows(cd));
}

// A misspelt key is told the key it most likely meant.
TEST(CatalogueLint, UnknownKeySuggestsTheNearestKnownOne)
{
    struct Case {
        const char* line;
        const wchar_t* suggestion;
    } cases[] = {
        {"Exclusion=A", L"did you mean \"Exclusions\"?"},
        {"autocomand=X.EXE", L"did you mean \"AutoCommand\"?"},
        {"Colour=red", nullptr},
    };
    for (const Case& c : cases) {
        const Mistake misspelt{c.line, {{46, c.line}}, 0, 0, W, L"", L""};
        CheckReport report = CheckLines(Catalogue({misspelt}));
        ASSERT_EQ(1u, report.problems.size()) << c.line << Describe(report.problems);
        const std::wstring& text = report.problems[0].text;
        if (c.suggestion)
            EXPECT_NE(std::wstring::npos, text.find(c.suggestion)) << c.line;
        else
            EXPECT_EQ(std::wstring::npos, text.find(L"did you mean")) << c.line;
    }
}

// Compiler-style lines: the message's line breaks and tabs become single spaces.
TEST(CatalogueLint, ProblemLineReadsLikeACompilers)
{
    // The reboot mistake is looked up by name. ProblemLine uses the file name it is given, here
    // "INSTALL.INI", independent of the CAT.INI named in the message. Its form is
    // file:line:column: severity: text [rule].
    const std::vector<Mistake> mistakes = Mistakes();
    auto reboot = std::find_if(mistakes.begin(), mistakes.end(),
                               [](const Mistake& m) { return std::string(m.name) == "reboot word"; });
    ASSERT_NE(mistakes.end(), reboot);
    CheckReport report = CheckLines(Catalogue({*reboot}));
    ASSERT_EQ(1u, report.problems.size());
    EXPECT_EQ(L"INSTALL.INI:54:8: error: ERROR: CAT.INI Section: D Key: Reboot Must be No, Yes, Before, After or "
              L"Both. [invalid-reboot]",
              ProblemLine(L"INSTALL.INI", report.problems[0]));
}
