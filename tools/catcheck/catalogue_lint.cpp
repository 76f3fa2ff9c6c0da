/*
 * Finds catalogue mistakes that the loader itself passes over without a message, and appends each
 * one to `problems` as a warning with a rule name. Linter::Run first reports the lines the reader
 * ignored. It then walks every section once to record the first section of each name, flag
 * repeated sections and unknown or repeated keys, and gather each item's Level, Factory and
 * Minimum facts. Only after that does it check [System] and each first-of-name item, because the
 * Dependencies and Exclusions checks look up facts of items that may come later in the file.
 * ErrorRule and CheckRules give the rule names for the loader's own messages and for every rule.
 */
#include "catcheck/catalogue_lint.h"

#include "catalogue/system_section.h"
#include "catalogue/value_readers.h"
#include "framework/files.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// The keys treated as known in [System]; any other key there gets an unknown-key warning, with a
// suggestion drawn from this list.
const wchar_t* const kSystemKeys[] = {
    L"InstallVersion", L"InstallStart", L"Version", L"ModelName", L"ModelID", L"Production", L"AutoAppsInstall",
    L"CustomSystemInstall", L"OSReinstall", L"Partitions", L"SciFunctionSupported", L"Inventec", L"Quanta", L"Asus",
    L"WINPE", L"SupportCBCD", L"SupportCTO", L"SupportSilent", L"InstallFromDriveC", L"TempInstallPath",
    L"BootCDCommand", L"DisablePartition", L"BootCDDisk", L"BootCDPath", L"BootCDFiles", L"BootCDDevice",
    L"BootDisketteCommand", L"BootDisketteDisk", L"BootDiskettePath", L"BootDisketteFiles", L"MakeDisketteDisk",
    L"MakeDiskettePath", L"MakeDisketteCommand", L"MakeDisketteFiles", L"PreInstallDisk", L"PreInstallPath",
    L"PreInstallCommand", L"PreInstallFiles", L"PostInstallDisk", L"PostInstallPath", L"PostInstallCommand",
    L"PostInstallFiles", L"ThisOS", L"OperatingSystems", L"CDLabels", L"OSTagFile",
};

// The keys treated as known in an item section; Nearest suggests from this list for a misspelt
// item key.
const wchar_t* const kItemKeys[] = {
    L"Destination", L"CTOPartNumber", L"Models", L"OSType", L"OS", L"Title", L"Version", L"PartNumber",
    L"DescriptionFile", L"Description", L"Dependencies", L"Exclusions", L"Level", L"LevelName", L"Category",
    L"Corvane", L"Factory", L"Minimum", L"Visible", L"Reboot", L"Detect", L"DetectCommand", L"AutoToolName",
    L"AutoToolVersion", L"AutoDisk", L"AutoPath", L"AutoCommand", L"AutoFiles", L"ManualDisk", L"ManualPath",
    L"ManualCommand",
};

// Maps the string-table numbers of the loader's messages to rule names; ErrorRule searches it in
// order.
const struct {
    unsigned id;
    const wchar_t* rule;
} kErrorRules[] = {
    {IDS_CATALOGUE_SYSTEM_NOT_FIRST, L"system-not-first"},
    {IDS_CATALOGUE_NOT_FOUND, L"catalogue-not-found"},
    {IDS_CATALOGUE_SECTION_NAMES_BROKEN, L"section-names-broken"},
    {IDS_CATALOGUE_SECTION_NOT_FOUND, L"system-missing"},
    {IDS_CATALOGUE_STRING_EMPTY_OR_TOO_LONG, L"empty-or-too-long"},
    {IDS_CATALOGUE_STRING_TOO_LONG, L"too-long"},
    {IDS_CATALOGUE_INVALID_NUMBER, L"invalid-number"},
    {IDS_CATALOGUE_INVALID_BOOLEAN, L"invalid-yes-no"},
    {IDS_CATALOGUE_TAG_NOT_FOUND, L"exclusion-not-found"},
    {IDS_CATALOGUE_DESCRIPTION_UNREADABLE, L"description-unreadable"},
    {IDS_CATALOGUE_NO_MAKE_DISKETTE_COMMAND, L"no-make-diskette-command"},
    {IDS_CATALOGUE_NUMBER_OUT_OF_RANGE, L"number-out-of-range"},
    {IDS_CATALOGUE_INVALID_REBOOT, L"invalid-reboot"},
    {IDS_CATALOGUE_MODEL_NOT_FOUND, L"model-not-in-modelid"},
    {IDS_CATALOGUE_INVALID_DETECT, L"invalid-detect"},
    {IDS_CATALOGUE_PATH_OUTSIDE_ROOT, L"path-outside-cd"},
};

// Lower-cases one character at a time with towlower; it gives the spellings Nearest measures
// distances between, while lookups go through FoldCase.
std::wstring Lower(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(towlower(c));
    return lower;
}

// `row` is the caller's buffer, so that a file of misspelt keys allocates it once.
size_t EditDistance(const std::wstring& a, const std::wstring& b, std::vector<size_t>& row)
{
    // One-row Levenshtein distance: after outer step i, row[j] holds the distance between the
    // first i characters of `a` and the first j of `b`. For example, "titel" to "title" costs 2,
    // two substitutions.
    row.resize(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // `diagonal` keeps the previous row's row[j-1], which the inner loop would otherwise
        // overwrite before it is read.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            // The three terms are deletion, insertion and substitution; the substitution is free
            // when the characters match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The keys of a section kind, looked up by their folded and their lower-case spelling.
class KnownKeys {
public:
    // Builds both lookups from the same array: a folded set for Contains, and pairs of lower-case
    // and original spelling for Nearest, so a suggestion keeps the table's capitals.
    template <size_t N>
    explicit KnownKeys(const wchar_t* const (&keys)[N])
    {
        for (const wchar_t* key : keys) {
            folded_.insert(FoldCase(key));
            lower_.emplace_back(Lower(key), key);
        }
    }
    bool Contains(std::wstring_view key) const { return folded_.count(FoldCase(key)) != 0; }

    // The known key a misspelt one most likely meant; empty when none is close.
    std::wstring Nearest(std::wstring_view key) const
    {
        const std::wstring lower = Lower(key);
        std::wstring best;
        // Keys of 8 or more characters accept a distance of up to 3, shorter ones up to 2. For
        // example, "Titel" is 2 from "title", so "Title" is suggested.
        size_t bestDistance = lower.size() >= 8 ? 3 : 2;
        for (const auto& candidate : lower_) {
            size_t distance = EditDistance(lower, candidate.first, row_);
            // The first candidate within the limit is taken; a later one replaces it only when
            // strictly closer, so ties go to the earlier table entry.
            if (distance <= bestDistance && (best.empty() || distance < bestDistance)) {
                best = candidate.second;
                bestDistance = distance;
            }
        }
        return best;
    }

private:
    std::unordered_set<std::wstring> folded_;
    std::vector<std::pair<std::wstring, const wchar_t*>> lower_;
    // Mutable so that the const Nearest can reuse one buffer across calls.
    mutable std::vector<size_t> row_;
};

const KnownKeys& SystemKeys()
{
    // Built on the first call and kept for the rest of the run.
    static const KnownKeys keys(kSystemKeys);
    return keys;
}

const KnownKeys& ItemKeys()
{
    static const KnownKeys keys(kItemKeys);
    return keys;
}

// Moves a location right along its line, so that a warning can point at a character inside a
// value.
TextLocation Shifted(TextLocation at, size_t by)
{
    at.column += by;
    return at;
}

// What the linter knows of one item section (the first of its name).
struct ItemFacts {
    // Index of the section in the reader.
    size_t section;
    // Empty when Level does not parse as a number; the level comparison then skips the item.
    std::optional<int> level;
    bool factory = false;
    bool minimum = false;
};

class Linter {
public:
    Linter(const ProfileReader& profile, const std::wstring& cdRoot, std::vector<Problem>& problems)
        : p_(profile), cdRoot_(cdRoot), problems_(problems) {}

    // Collection must finish before CheckItem runs, since CheckNames and CheckDependencyLevel look
    // items up by name in items_.
    void Run()
    {
        CheckIgnoredLines();
        for (size_t s = 0; s < p_.SectionCount(); ++s)
            CollectSection(s);
        // Without a [System] section its checks are skipped, but the items are still checked.
        size_t system = p_.FindSection(L"System");
        if (system != ProfileReader::kNoSection)
            CheckSystem(system);
        // firstOfName_ is unordered, so the item warnings come out in no fixed order here.
        for (const auto& entry : firstOfName_) {
            if (entry.second != system)
                CheckItem(entry.second);
        }
    }

private:
    // Reads the key with an empty default and drops its comment part, giving the text the checks
    // judge.
    std::wstring Value(size_t section, const wchar_t* key) const
    {
        std::wstring value = p_.GetString(section, key, L"");
        StripComment(value);
        return value;
    }
    bool IsYes(size_t section, const wchar_t* key) const
    {
        // A missing or unparsable value counts as "no".
        std::optional<bool> yes = ParseBoolean(Value(section, key), BooleanFamily::SixWord);
        return yes && *yes;
    }
    std::wstring Name(size_t section) const { return std::wstring(p_.SectionName(section)); }

    // kNoSection gives an empty section name and a null key gives an empty key, for warnings tied
    // only to a line.
    void Warn(size_t section, const wchar_t* key, TextLocation at, const wchar_t* rule, std::wstring text)
    {
        Problem problem;
        problem.location = at;
        problem.rule = rule;
        problem.text = std::move(text);
        problem.section = section == ProfileReader::kNoSection ? std::wstring() : Name(section);
        problem.key = key ? key : L"";
        problems_.push_back(std::move(problem));
    }

    // Lines the reader passes over: almost always a key that lost its "=" or a header its "]".
    void CheckIgnoredLines()
    {
        // Each line the reader skipped becomes one warning, worded by why it was skipped.
        for (const ProfileReader::IgnoredLine& line : p_.IgnoredLines()) {
            switch (line.why) {
            case ProfileReader::Ignored::BeforeFirstSection:
                Warn(ProfileReader::kNoSection, nullptr, line.at, L"ignored-line",
                     L"text before the first section: INSTALL.EXE ignores it");
                break;
            case ProfileReader::Ignored::UnclosedBracket:
                Warn(ProfileReader::kNoSection, nullptr, line.at, L"unclosed-section",
                     L"a \"[\" line without its \"]\" opens no section: the keys after it belong to the section before");
                break;
            case ProfileReader::Ignored::NoEquals:
                Warn(ProfileReader::kNoSection, nullptr, line.at, L"ignored-line",
                     L"a line without \"=\" is no key: INSTALL.EXE ignores it");
                break;
            }
        }
    }

    // A ";" right after a list entry was meant to separate, but starts a comment.
    void CheckSemicolonInList(size_t s, const wchar_t* key)
    {
        const std::wstring raw = p_.GetString(s, key, L"");
        // Only the first ";" is examined. One at the start, or one after a blank or tab, is taken
        // as a deliberate comment and not flagged. For example, "A;B" warns at the ";", and the
        // value read is "A".
        size_t semicolon = raw.find(L';');
        if (semicolon == std::wstring::npos || semicolon == 0 || raw[semicolon - 1] == L' ' || raw[semicolon - 1] == L'\t')
            return;
        Warn(s, key, Shifted(p_.ValueLocation(s, key), semicolon), L"semicolon-in-list",
             std::wstring(key) + L" \"" + raw + L"\": a \";\" starts a comment, so INSTALL.EXE reads only \"" + Value(s, key) +
                 L"\"; separate the entries with commas");
    }

    // Repeated sections and keys, unknown keys; the facts the cross-item checks need.
    void CollectSection(size_t s)
    {
        std::wstring name = Name(s);
        // A section with an empty name is left out of every later check.
        if (name.empty())
            return;
        bool system = IsSystemSection(name);
        // emplace keeps the first index of a name; for a repeat, the iterator points at that first
        // section, whose line the warning cites.
        auto first = firstOfName_.emplace(FoldCase(name), s);
        if (!first.second) {
            Warn(s, nullptr, p_.SectionLocation(s), L"duplicate-section",
                 L"section [" + name + L"] repeats the one on line " +
                     std::to_wstring(p_.SectionLocation(first.first->second).line) +
                     L": INSTALL.EXE reads that one twice and never the keys here");
        }
        std::vector<ProfileReader::KeyLine> lines = p_.Lines(s);
        for (size_t l = 0; l < lines.size(); ++l) {
            const ProfileReader::KeyLine& line = lines[l];
            std::wstring key(line.key);
            // An unknown key gets only the unknown-key warning and is not checked for repeats.
            if (!IsKnown(line, system)) {
                std::wstring nearest = (system ? SystemKeys() : ItemKeys()).Nearest(key);
                Warn(s, key.c_str(), line.keyAt, L"unknown-key",
                     L"unknown key \"" + key + L"\": INSTALL.EXE ignores it" +
                         (nearest.empty() ? L"" : L"; did you mean \"" + nearest + L"\"?"));
                continue;
            }
            // Compares against every earlier line by keyId and stops at the first match, so each
            // repeated line gets one warning that cites the earliest occurrence.
            for (size_t earlier = 0; earlier < l; ++earlier) {
                if (lines[earlier].keyId != line.keyId)
                    continue;
                Warn(s, key.c_str(), line.keyAt, L"duplicate-key",
                     L"key \"" + key + L"\" repeats line " + std::to_wstring(lines[earlier].keyAt.line) +
                         L": only the first is read");
                break;
            }
        }
        // Facts come only from the first section of a name and never from [System]; later
        // duplicates are left out of the cross-item checks.
        if (first.second && !system) {
            ItemFacts facts;
            facts.section = s;
            facts.level = ParseNumber(Value(s, L"Level"));
            facts.factory = IsYes(s, L"Factory");
            facts.minimum = IsYes(s, L"Minimum");
            items_.emplace(FoldCase(name), facts);
        }
    }

    // Whether the key of `line` is one INSTALL.EXE reads in such a section; worked out once a name.
    bool IsKnown(const ProfileReader::KeyLine& line, bool system)
    {
        // One cache for each section kind, indexed by keyId, sized to KeyIdCount on first use and
        // filled lazily: -1 means not yet looked up.
        std::vector<signed char>& known = system ? knownInSystem_ : knownInItems_;
        if (known.empty())
            known.assign(p_.KeyIdCount(), -1);
        if (known[line.keyId] < 0)
            known[line.keyId] = (system ? SystemKeys() : ItemKeys()).Contains(line.key) ? 1 : 0;
        return known[line.keyId] == 1;
    }

    // A number read by its leading digits: what follows them is dropped without a word.
    void CheckNumber(size_t s, const wchar_t* key)
    {
        // Skips leading blanks and one sign, then counts the digits.
        std::wstring value = Value(s, key);
        size_t i = 0;
        while (i < value.size() && iswspace(value[i]))
            ++i;
        if (i < value.size() && (value[i] == L'+' || value[i] == L'-'))
            ++i;
        size_t digits = i;
        while (i < value.size() && iswdigit(value[i]))
            ++i;
        // No warning when there are no digits or when the digits run to the end. For example,
        // "10a" stops at i=2, so the warning says it is read as 10 and drops "a".
        if (i == digits || i == value.size())
            return;
        Warn(s, key, Shifted(p_.ValueLocation(s, key), i), L"number-trailing-text",
             std::wstring(key) + L" \"" + value + L"\" is read as " + value.substr(0, i) + L": INSTALL.EXE drops \"" +
                 value.substr(i) + L"\"");
    }

    // [System] checks: two numbers and the ModelID list.
    void CheckSystem(size_t s)
    {
        CheckNumber(s, L"InstallStart");
        CheckNumber(s, L"Partitions");
        CheckSemicolonInList(s, L"ModelID");
    }

    // Every item check runs only on the first section of each name.
    void CheckItem(size_t s)
    {
        CheckNumber(s, L"Level");
        for (const wchar_t* list : {L"Destination", L"CTOPartNumber", L"Models", L"Dependencies", L"Exclusions"})
            CheckSemicolonInList(s, list);
        CheckNames(s, L"Dependencies");
        CheckNames(s, L"Exclusions");
        CheckAutoProgram(s);
        CheckManualProgram(s);
        CheckCtoModels(s);
        CheckHidden(s);
        CheckDescriptionFile(s);
        CheckOSType(s);
    }

    void CheckDescriptionFile(size_t s)
    {
        const std::wstring name = Value(s, L"DescriptionFile");
        // Skips an empty name, a path leaving the CD root (which has its own rule) and a file that
        // exists.
        if (name.empty() || !StaysInsideRoot(name) || FileExists(cdRoot_ + L"\\" + name))
            return;
        Warn(s, L"DescriptionFile", p_.ValueLocation(s, L"DescriptionFile"), L"missing-description-file",
             L"description file " + cdRoot_ + L"\\" + name + L" does not exist: the item list shows \"" + name +
                 L"\" as the description");
    }

    // The CTO and CBCD filters look for a name of the program's table inside OSType, case included.
    void CheckOSType(size_t s)
    {
        const std::wstring osType = Value(s, L"OSType");
        // An empty OSType or "Any OS" is never flagged.
        if (osType.empty() || EqualsKeyword(osType, L"Any OS"))
            return;
        // The name table is built once; an OSType that contains any table name as a case-sensitive
        // substring passes.
        static const std::vector<std::wstring> names = OSNameTable();
        if (std::any_of(names.begin(), names.end(),
                        [&](const std::wstring& name) { return osType.find(name) != std::wstring::npos; }))
            return;
        Warn(s, L"OSType", p_.ValueLocation(s, L"OSType"), L"unknown-os",
             L"OSType \"" + osType + L"\" names no system as INSTALL.EXE writes it (\"Windows XP\", \"Windows 7 "
             L"(64-bit)\", \"Any OS\"...; case counts): in CTO and CBCD mode no system gets the item");
    }

    // Looks an item up by its folded name; null when no item section bears it.
    const ItemFacts* Item(const std::wstring& name) const
    {
        auto found = items_.find(FoldCase(name));
        return found == items_.end() ? nullptr : &found->second;
    }

    // The names of Dependencies or Exclusions as the loader walks them, each pointed at.
    void CheckNames(size_t s, const wchar_t* key)
    {
        const std::wstring raw = p_.GetString(s, key, L"");
        const TextLocation at = p_.ValueLocation(s, key);
        // Chooses the check: Dependencies compares levels, Exclusions compares default selections.
        const bool dependencies = key == std::wstring(L"Dependencies");
        size_t from = 0;
        for (const std::wstring& name : ListNames(Value(s, key))) {
            // Each name is located in the raw value so the warning points at it. Searching from
            // the end of the previous match lets repeated names point at successive places; a name
            // that is not found points at the start of the value.
            size_t offset = raw.find(name, from);
            from = offset == std::wstring::npos ? from : offset + name.size();
            TextLocation nameAt = Shifted(at, offset == std::wstring::npos ? 0 : offset);
            if (name.empty())
                continue;
            std::wstring trimmed = TrimBlanks(name);
            // A name with blanks is reported without further checks, and the message says whether
            // the trimmed name would have matched an item.
            if (trimmed != name) {
                Warn(s, key, nameAt, L"name-with-blanks",
                     std::wstring(key) + L" name \"" + name + L"\" has blanks, which INSTALL.EXE keeps: " +
                         (Item(trimmed) ? L"it does not name [" + trimmed + L"]" : std::wstring(L"it names no item")));
                continue;
            }
            const ItemFacts* other = Item(name);
            if (!other) {
                // An Exclusions name that matches no item gets no warning here.
                if (dependencies)
                    Warn(s, key, nameAt, L"no-such-item",
                         L"Dependencies name \"" + name + L"\" is no item: INSTALL.EXE ignores it");
                continue;
            }
            dependencies ? CheckDependencyLevel(s, name, *other, nameAt) : CheckDefaultExclusion(s, name, *other, nameAt);
        }
    }

    void CheckDependencyLevel(size_t s, const std::wstring& name, const ItemFacts& dependency, TextLocation at)
    {
        const ItemFacts* self = Item(Name(s));
        // Skipped when either Level failed to parse or the dependency's Level is not above this
        // item's. For example, Level 2 depending on an item at Level 5 warns.
        if (!self || !self->level || !dependency.level || *dependency.level <= *self->level)
            return;
        Warn(s, L"Dependencies", at, L"dependency-installed-later",
             L"[" + name + L"] has Level " + std::to_wstring(*dependency.level) + L", above this item's Level " +
                 std::to_wstring(*self->level) + L": the run installs it after the item that depends on it");
    }

    void CheckDefaultExclusion(size_t s, const std::wstring& name, const ItemFacts& other, TextLocation at)
    {
        const ItemFacts* self = Item(Name(s));
        if (!self)
            return;
        // Factory is tested before Minimum, so a pair that shares both gets only the Factory
        // message.
        const wchar_t* both = self->factory && other.factory   ? L"Factory=yes: the Default Configuration"
                              : self->minimum && other.minimum ? L"Minimum=yes: the Builder's Minimum Configuration"
                                                               : nullptr;
        if (both)
            Warn(s, L"Exclusions", at, L"default-items-exclude",
                 L"[" + Name(s) + L"] and [" + name + L"] exclude each other but both have " + both +
                     L" selects both");
    }

    // The folders the program's PATH and working folder give an automatic command.
    bool FindsProgram(const std::wstring& folder, const std::wstring& program) const
    {
        // Searches the command's working folder, then the CD's BIN folder, then the system's
        // search path.
        std::wstring search = folder + L";" + cdRoot_ + L"\\BIN";
        wchar_t path[MAX_PATH * 2];
        // Looks for a dot after the last slash. With no slash, find_last_of gives npos, and npos +
        // 1 wraps to 0, so the whole name is searched.
        bool hasExtension = program.find(L'.', program.find_last_of(L"\\/") + 1) != std::wstring::npos;
        // ".exe" is tried only when the program has no extension of its own.
        if (SearchPathW(search.c_str(), program.c_str(), hasExtension ? nullptr : L".exe", MAX_PATH * 2, path, nullptr))
            return true;
        return SearchPathW(nullptr, program.c_str(), hasExtension ? nullptr : L".exe", MAX_PATH * 2, path, nullptr) != 0;
    }

    bool OnThisCD(const std::wstring& disk)
    {
        // An item with no AutoDisk counts as being on this CD.
        if (disk.empty())
            return true;
        auto known = disks_.find(disk);
        // The folder's existence is checked once per disk name and cached in disks_.
        if (known == disks_.end())
            known = disks_.emplace(disk, PathExists(cdRoot_ + L"\\DISK." + disk)).first;
        return known->second;
    }

    static std::wstring ProgramOf(const std::wstring& command)
    {
        // A quoted command gives the text up to the closing quote, or to the end when there is
        // none; otherwise the program is the text up to the first blank or tab, so "setup.exe /s"
        // gives "setup.exe".
        std::wstring text = TrimBlanks(command);
        if (!text.empty() && text[0] == L'"')
            return text.substr(1, text.find(L'"', 1) - 1);
        return text.substr(0, text.find_first_of(L" \t"));
    }

    void CheckAutoProgram(size_t s)
    {
        const std::wstring command = Value(s, L"AutoCommand");
        const std::wstring autoPath = Value(s, L"AutoPath");
        const std::wstring disk = Value(s, L"AutoDisk");
        const std::wstring program = ProgramOf(command);
        // An item on another CD of the set is checked on that CD.
        if (program.empty() || !StaysInsideRoot(autoPath) || !OnThisCD(disk))
            return;
        // With an empty AutoPath the folder is the CD root followed by a backslash.
        const std::wstring folder = cdRoot_ + L"\\" + autoPath;
        if (!FindsProgram(folder, program))
            Warn(s, L"AutoCommand", p_.ValueLocation(s, L"AutoCommand"), L"missing-program",
                 L"AutoCommand program \"" + program + L"\" is not in " + folder +
                     L", in the CD's BIN folder or on the system's PATH: the run stops on a message");
    }

    void CheckManualProgram(size_t s)
    {
        std::wstring command, arguments;
        // Only the command part is checked; its arguments are not used.
        SplitManualCommand(Value(s, L"ManualCommand"), command, arguments);
        const std::wstring manualPath = Value(s, L"ManualPath");
        if (command.empty() || !StaysInsideRoot(manualPath))
            return;
        const std::wstring file = cdRoot_ + L"\\" + manualPath + L"\\" + command;
        if (!PathExists(file))
            Warn(s, L"ManualCommand", p_.ValueLocation(s, L"ManualCommand"), L"missing-manual-program",
                 L"manual installer " + file + L" does not exist: INSTALL.EXE leaves the item out");
    }

    // The CTO model filter compares each comma-separated entry as written, blanks included.
    void CheckCtoModels(size_t s)
    {
        size_t system = p_.FindSection(L"System");
        // Runs only when the raw SupportCTO text is exactly "1", with no blanks and no comment.
        if (system == ProfileReader::kNoSection || p_.GetString(system, L"SupportCTO", L"") != L"1")
            return;
        const std::wstring models = Value(s, L"Models");
        if (models.empty())
            return;
        // ModelID entries come through SplitList, but Models entries through SplitAtCommas as
        // written, so an entry with stray blanks does not match.
        StringList modelIds = SplitList(Value(system, L"ModelID"));
        for (const std::wstring& entry : SplitAtCommas(models)) {
            // A "?" entry never counts as a match; any other entry found in ModelID is enough to
            // pass.
            if (entry != L"?" && ContainsName(modelIds, entry))
                return;
        }
        Warn(s, L"Models", p_.ValueLocation(s, L"Models"), L"model-never-matches",
             L"no machine passes the CTO model filter: no entry of Models \"" + models +
                 L"\", compared as written between the commas, is a ModelID entry");
    }

    void CheckHidden(size_t s)
    {
        std::optional<bool> visible = ParseBoolean(Value(s, L"Visible"), BooleanFamily::SixWord);
        const ItemFacts* self = Item(Name(s));
        // No warning when Visible is missing or unparsable, for visible items, for items with
        // OS=yes, or for Factory or Minimum items.
        if (!visible || *visible || IsYes(s, L"OS") || !self || self->factory || self->minimum)
            return;
        Warn(s, L"Visible", p_.ValueLocation(s, L"Visible"), L"hidden-item",
             L"Visible=no with neither Factory nor Minimum: no install type lists or installs this item");
    }

    const ProfileReader& p_;
    std::wstring cdRoot_;
    std::vector<Problem>& problems_;
    // Folded section name to the index of its first section; [System] is included.
    std::unordered_map<std::wstring, size_t> firstOfName_;
    // Folded item name to its facts, for the first section of each item name only.
    std::unordered_map<std::wstring, ItemFacts> items_;
    std::unordered_map<std::wstring, bool> disks_;  // AutoDisk: whether its DISK.<n> folder is on this CD
    std::vector<signed char> knownInSystem_;      // by keyId: 1 known, 0 unknown, -1 not yet looked up
    std::vector<signed char> knownInItems_;
};

} // namespace

// Appends to `problems` without clearing it; the Linter lives only for this call.
void LintCatalogue(const ProfileReader& profile, const std::wstring& cdRoot, std::vector<Problem>& problems)
{
    Linter(profile, cdRoot, problems).Run();
}

std::wstring ErrorRule(unsigned id)
{
    // Linear search of kErrorRules.
    for (const auto& entry : kErrorRules) {
        if (entry.id == id)
            return entry.rule;
    }
    // Any message number not in the table is reported under this rule.
    return L"machine-not-served";
}

const std::vector<RuleInfo>& CheckRules()
{
    // Built on first use: the loader's rules first, then machine-not-served, then the linter's own
    // rules.
    static const std::vector<RuleInfo> rules = {
        {L"system-not-first", L"the first section is not [System]"},
        {L"catalogue-not-found", L"the catalogue file does not exist"},
        {L"section-names-broken", L"no section, or a header without its closing bracket"},
        {L"system-missing", L"no [System] section"},
        {L"empty-or-too-long", L"a required value is empty or longer than 32KB"},
        {L"too-long", L"a value is longer than 32KB"},
        {L"invalid-number", L"a number key holds no number"},
        {L"invalid-yes-no", L"a yes/no key holds another word"},
        {L"exclusion-not-found", L"an Exclusions name is no item"},
        {L"description-unreadable", L"a description file cannot be read"},
        {L"no-make-diskette-command", L"CustomSystemInstall without MakeDisketteCommand"},
        {L"number-out-of-range", L"Partitions outside 0 to 2"},
        {L"invalid-reboot", L"Reboot holds another word"},
        {L"model-not-in-modelid", L"a Models entry is not in ModelID"},
        {L"invalid-detect", L"Detect holds another word"},
        {L"path-outside-cd", L"a path leaves its folder on the CD"},
        {L"machine-not-served", L"start-up stops on this machine with a message"},
        {L"unknown-key", L"a key INSTALL.EXE does not know, so ignores"},
        {L"duplicate-key", L"a key repeated in its section: only the first is read"},
        {L"duplicate-section", L"a section name used twice: the first is read twice"},
        {L"number-trailing-text", L"a number followed by other characters, which are dropped"},
        {L"name-with-blanks", L"a Dependencies or Exclusions name with blanks, which are kept"},
        {L"no-such-item", L"a Dependencies name that is no item, which is ignored"},
        {L"dependency-installed-later", L"a dependency with a higher Level than the item needing it"},
        {L"default-items-exclude", L"two items checked together by default exclude each other"},
        {L"missing-program", L"the program of an AutoCommand is not found"},
        {L"missing-manual-program", L"the manual installer does not exist, so the item is left out"},
        {L"model-never-matches", L"in CTO mode no machine passes the item's Models"},
        {L"hidden-item", L"an item no install type lists or installs"},
        {L"ignored-line", L"a line that is no key, no header and no comment: ignored"},
        {L"unclosed-section", L"a section header without its closing bracket"},
        {L"semicolon-in-list", L"a list separated by semicolons, which start a comment"},
        {L"missing-description-file", L"a DescriptionFile that does not exist: its name is shown instead"},
        {L"unknown-os", L"an OSType no system name matches, case included"},
    };
    return rules;
}
