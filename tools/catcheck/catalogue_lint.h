#pragma once
// The warnings of the catalogue checker: what INSTALL.EXE accepts without a word but is almost
// surely a mistake. Read from the file as written, so they do not depend on the machine checked.
#include "catalogue/profile_reader.h"

#include <string>
#include <vector>

enum class Severity { Error, Warning };

// One problem, as a compiler reports it.
struct Problem {
    Severity severity = Severity::Warning;
    TextLocation location;
    std::wstring rule;
    std::wstring text;     // an error's text is the message INSTALL.EXE shows
    unsigned id = 0;       // an error's string-table number
    std::wstring section;  // the section and key the problem is about, when it is about one
    std::wstring key;
};

// Appends the warnings for the catalogue `profile` holds; `cdRoot` is its folder, where the
// programs the items name are looked for.
void LintCatalogue(const ProfileReader& profile, const std::wstring& cdRoot, std::vector<Problem>& problems);

// The rule an error of INSTALL.EXE's message `id` is filed under.
std::wstring ErrorRule(unsigned id);

// Every rule with a one-line description, errors first.
struct RuleInfo {
    const wchar_t* id;
    const wchar_t* description;
};
const std::vector<RuleInfo>& CheckRules();
