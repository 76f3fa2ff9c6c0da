#pragma once
// Reads one section's keys with the catalogue's checks. Order for every key: read, the length
// check, comment stripping, the type's parse. A failing check reports its diagnostic (the program
// shows it as a message box) and the read returns false, unless the reporter lets the load go on:
// then the read goes on with what the value could be read as.
#include "catalogue/catalogue_diagnostic.h"
#include "catalogue/catalogue_environment.h"
#include "catalogue/profile_reader.h"
#include "catalogue/value_readers.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"

#include <optional>
#include <string>
#include <string_view>

// How a key's value is checked before its comment is stripped.
enum class KeyCheck {
    None,              // anything goes
    TooLong37,         // optional: a too-long value is message 37
    TooLong36,         // a too-long value is message 36; empty is allowed
    EmptyOrTooLong36,  // required: an empty or too-long value is message 36
};

// Reports catalogue message `id` formatted with `args`, about the place `at`. True when the
// reporter lets the load go on.
template <typename... Args>
bool CatalogueMessage(TextLocation at, UINT id, const Args&... args)
{
    CatalogueDiagnostic diagnostic;
    diagnostic.id = id;
    diagnostic.location = at;
    diagnostic.text = Format(ResourceString(id), args...);
    return ReportCatalogue(diagnostic);
}

class SectionReader {
public:
    // A CTO filter's reads: a message only makes the filter answer false, and the load goes on.
    enum class Role { Load, Filter };

    SectionReader(const ProfileReader& profile, const std::wstring& section, Role role = Role::Load)
        : profile_(profile), section_(section), index_(profile.FindSection(section)), role_(role) {}

    const std::wstring& Name() const { return section_; }

    // The value as the profile gives it: no check, no comment stripping.
    std::wstring Raw(std::wstring_view key, const wchar_t* def = L"") const;
    static bool IsTooLong(const std::wstring& value) { return value.size() >= ProfileReader::kBufferSize - 1; }

    bool Text(std::wstring_view key, std::wstring& out, KeyCheck check = KeyCheck::TooLong37, const wchar_t* def = L"") const;
    // An optional list value (SplitList).
    bool List(std::wstring_view key, StringList& out) const;
    // A path relative to the CD (or another root) that must stay inside it (StaysInsideRoot):
    // anything else is refused here, before any copy, delete or read, naming section and key.
    bool Path(std::wstring_view key, std::wstring& out, KeyCheck check = KeyCheck::TooLong37,
              bool rootMarker = false) const;
    // A list of such paths; an entry "\" stands for the whole folder.
    bool PathList(std::wstring_view key, StringList& out) const;
    bool Flag(std::wstring_view key, bool& out, BooleanFamily family, const wchar_t* def,
              KeyCheck check = KeyCheck::TooLong37) const;
    // A required number without range.
    bool Number(std::wstring_view key, int& out) const;
    // `value` (already read) as a number from lo to hi.
    bool NumberInRange(std::wstring_view key, const std::wstring& value, int lo, int hi, int& out) const;
    // A keyword value; a word `parse` rejects is message `rejected`.
    bool Choice(std::wstring_view key, int& out, std::optional<int> (*parse)(const std::wstring&), UINT rejected,
                KeyCheck check, const wchar_t* def = L"") const;
    // A value that falls back to `fallback` when empty or too long, and is never reported.
    std::wstring Defaulted(std::wstring_view key, const wchar_t* fallback) const;

    // Reports message `id` naming this section and `key`, then `extra`, at the key's value. True
    // when the reporter lets the load go on.
    template <typename... Extra>
    bool Fail(UINT id, std::wstring_view key, const Extra&... extra) const
    {
        return Report(id, key, Format(ResourceString(id), CatalogueFileName(), section_, std::wstring(key), extra...),
                      std::wstring());
    }
    // The same for a message whose fourth argument is a name out of the value, which it points at.
    bool FailNaming(UINT id, std::wstring_view key, const std::wstring& name) const
    {
        return Report(id, key, Format(ResourceString(id), CatalogueFileName(), section_, std::wstring(key), name), name);
    }

private:
    bool ParsedNumber(std::wstring_view key, const std::wstring& value, int& out) const;
    bool Report(UINT id, std::wstring_view key, std::wstring text, const std::wstring& name) const;

    const ProfileReader& profile_;
    std::wstring section_;
    size_t index_;
    Role role_;
};
