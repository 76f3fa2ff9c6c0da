/*
 * Reads and checks the keys of one catalogue section through a ProfileReader, addressed by the
 * section's index. Text does the common work: it fetches the raw value, applies the chosen length
 * or emptiness check, strips comments and stores the result. The path, list, flag, number and
 * choice readers all build on Text. Each problem goes through Fail, whose answer decides whether a
 * reader returns false. Report turns a message into a CatalogueDiagnostic placed at the key's
 * value.
 */
#include "catalogue/section_reader.h"

std::wstring SectionReader::Raw(std::wstring_view key, const wchar_t* def) const
{
    return profile_.GetString(index_, key, def);
}

bool SectionReader::Report(UINT id, std::wstring_view key, std::wstring text, const std::wstring& name) const
{
    CatalogueDiagnostic diagnostic;
    diagnostic.id = id;
    diagnostic.section = section_;
    diagnostic.key = key;
    // This is where the value starts, or the section header when the key is missing.
    diagnostic.location = profile_.ValueLocation(index_, key);
    diagnostic.text = std::move(text);
    diagnostic.endsLoad = role_ == Role::Load;
    if (!name.empty()) {
        size_t at = Raw(key).find(name);
        if (at != std::wstring::npos && diagnostic.location.line != 0)
            diagnostic.location.column += at;
    }
    bool goOn = ReportCatalogue(diagnostic);
    // Only a load can go on, and only when the handler allows it; in every other role the answer
    // is false.
    return role_ == Role::Load && goOn;
}

bool SectionReader::Text(std::wstring_view key, std::wstring& out, KeyCheck check, const wchar_t* def) const
{
    std::wstring value = Raw(key, def);
    // Length is judged on the raw value, before StripComment shortens it.
    bool tooLong = IsTooLong(value);
    UINT problem = 0;
    switch (check) {
    case KeyCheck::None: break;
    case KeyCheck::TooLong37:
        if (tooLong)
            problem = IDS_CATALOGUE_STRING_TOO_LONG;
        break;
    case KeyCheck::TooLong36:
        if (tooLong)
            problem = IDS_CATALOGUE_STRING_EMPTY_OR_TOO_LONG;
        break;
    case KeyCheck::EmptyOrTooLong36:
        if (tooLong || value.empty())
            problem = IDS_CATALOGUE_STRING_EMPTY_OR_TOO_LONG;
        break;
    }
    // When Fail lets the load go on, the value is still stripped and stored despite the problem.
    if (problem && !Fail(problem, key))
        return false;
    StripComment(value);
    out = std::move(value);
    return true;
}

// A path that leaves its folder is never used, not even by a load that goes on.
bool SectionReader::Path(std::wstring_view key, std::wstring& out, KeyCheck check, bool rootMarker) const
{
    if (!Text(key, out, check))
        return false;
    if (StaysInsideRoot(out, rootMarker))
        return true;
    // The path is cleared before Fail, so a load that goes on never keeps it.
    out.clear();
    return Fail(IDS_CATALOGUE_PATH_OUTSIDE_ROOT, key);
}

bool SectionReader::PathList(std::wstring_view key, StringList& out) const
{
    if (!List(key, out))
        return false;
    for (const std::wstring& entry : out) {
        // A single entry outside the root empties the whole list.
        if (!StaysInsideRoot(entry, true)) {
            out.clear();
            return Fail(IDS_CATALOGUE_PATH_OUTSIDE_ROOT, key);
        }
    }
    return true;
}

bool SectionReader::List(std::wstring_view key, StringList& out) const
{
    std::wstring value;
    if (!Text(key, value))
        return false;
    out = SplitList(value);
    return true;
}

bool SectionReader::Flag(std::wstring_view key, bool& out, BooleanFamily family, const wchar_t* def, KeyCheck check) const
{
    std::wstring value;
    if (!Text(key, value, check, def))
        return false;
    std::optional<bool> flag = ParseBoolean(value, family);
    if (!flag)
        return Fail(IDS_CATALOGUE_INVALID_BOOLEAN, key);
    out = *flag;
    return true;
}

bool SectionReader::Number(std::wstring_view key, int& out) const
{
    std::wstring value;
    // The value must be non-empty and not too long before it is parsed.
    return Text(key, value, KeyCheck::EmptyOrTooLong36) && ParsedNumber(key, value, out);
}

bool SectionReader::NumberInRange(std::wstring_view key, const std::wstring& value, int lo, int hi, int& out) const
{
    int number = 0;
    if (!ParsedNumber(key, value, number))
        return false;
    // The bounds are inclusive, and out is left unchanged on any failure.
    if (number < lo || number > hi)
        return Fail(IDS_CATALOGUE_NUMBER_OUT_OF_RANGE, key, lo, hi);
    out = number;
    return true;
}

bool SectionReader::ParsedNumber(std::wstring_view key, const std::wstring& value, int& out) const
{
    std::optional<int> number = ParseNumber(value);
    if (!number)
        return Fail(IDS_CATALOGUE_INVALID_NUMBER, key);
    out = *number;
    return true;
}

bool SectionReader::Choice(std::wstring_view key, int& out, std::optional<int> (*parse)(const std::wstring&),
                           UINT rejected, KeyCheck check, const wchar_t* def) const
{
    std::wstring value;
    if (!Text(key, value, check, def))
        return false;
    // parse decides which spellings are accepted; `rejected` is the message shown for a value it
    // refuses.
    std::optional<int> choice = parse(value);
    if (!choice)
        return Fail(rejected, key);
    out = *choice;
    return true;
}

std::wstring SectionReader::Defaulted(std::wstring_view key, const wchar_t* fallback) const
{
    std::wstring value = Raw(key, fallback);
    // Never fails and never reports: an empty or too-long value quietly gives the fallback, which
    // is then stripped of comments like any value.
    if (value.empty() || IsTooLong(value))
        value = fallback;
    StripComment(value);
    return value;
}
