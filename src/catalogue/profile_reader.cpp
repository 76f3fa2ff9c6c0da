/*
 * Parses an INI-style text once into an index and answers lookups from it. Load reads the bytes,
 * DecodeProfileBytes chooses UTF-16 or the ANSI code page, and Parse cuts the text into lines that
 * ParseLine turns into section and entry records. Those records hold offsets into text_. Key and
 * section names are folded to one case and mapped to small ids, so FindEntry compares ids within
 * one section's run of entries. Parsing and every lookup fold through the shared foldBuffer_, so a
 * reference from Folded holds only until the next fold.
 */
#include "catalogue/profile_reader.h"

#include "framework/files.h"
#include "framework/text.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

// Only space and tab count as blanks; other whitespace stays part of names and values.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

wchar_t FoldAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// Letters beyond A to Z are rare in names, and folding them needs the system's tables.
void FoldInto(std::wstring& buffer, std::wstring_view text)
{
    buffer.assign(text.data(), text.size());
    for (wchar_t& c : buffer) {
        // Folding stays ASCII-only until the first character of 0x80 or above. At that point the
        // system call uppercases the whole buffer, the part already folded included, and the loop
        // stops.
        if (c >= 0x80) {
            CharUpperBuffW(&buffer[0], static_cast<DWORD>(buffer.size()));
            return;
        }
        c = FoldAscii(c);
    }
}

} // namespace

std::wstring TextFromUtf16(const std::string& bytes, size_t offset, bool bigEndian)
{
    // Each character takes two bytes. An offset past the data gives empty text, and an odd last
    // byte is dropped, e.g. 7 bytes from offset 2 give 2 characters.
    std::wstring text((bytes.size() - std::min(offset, bytes.size())) / 2, L'\0');
    if (!text.empty())
        memcpy(&text[0], bytes.data() + offset, text.size() * sizeof(wchar_t));
    // The bytes are copied in host order, so big-endian text needs each character's bytes swapped,
    // e.g. bytes 00 41 first read as 0x4100 become 0x0041.
    if (bigEndian) {
        for (wchar_t& c : text)
            c = static_cast<wchar_t>((c & 0xFF) << 8 | c >> 8);
    }
    return text;
}

std::wstring FoldCase(std::wstring_view text)
{
    std::wstring folded;
    FoldInto(folded, text);
    return folded;
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    // Names of different length are rejected before any folding is done.
    return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

std::wstring DecodeProfileBytes(const std::string& bytes)
{
    // Fewer than two bytes can hold neither a mark nor a UTF-16 character, so such input goes to
    // the code page.
    if (bytes.size() >= 2) {
        unsigned char first = bytes[0];
        unsigned char second = bytes[1];
        if (first == 0xFF && second == 0xFE)
            return TextFromUtf16(bytes, 2, false);
        if (first == 0xFE && second == 0xFF)
            return TextFromUtf16(bytes, 2, true);
        // 8-bit text has no NUL bytes: a text character followed by one is UTF-16LE without a mark.
        if (first != 0 && second == 0)
            return TextFromUtf16(bytes, 0, false);
    }
    return TextFromCodePage(CP_ACP, bytes.data(), bytes.size());
}

bool ProfileReader::Load(const std::wstring& path)
{
    std::string bytes;
    bool read = ReadWholeFile(path, bytes);
    // An unreadable file is still parsed, as empty text, so the old index is cleared rather than
    // kept.
    Parse(read ? DecodeProfileBytes(bytes) : std::wstring());
    return read;
}

void ProfileReader::Parse(std::wstring text)
{
    text_ = std::move(text);
    // Every index is rebuilt because sections and entries hold offsets into text_, which has just
    // been replaced.
    names_.clear();
    sections_.clear();
    entries_.clear();
    ignored_.clear();
    keys_.clear();
    firstSection_.clear();
    size_t lineBegin = 0;
    // Line numbers count from 1. A last line without a terminator ends at the text's end, and the
    // step past it ends the loop.
    for (size_t line = 1; lineBegin < text_.size(); ++line) {
        size_t lineEnd = lineBegin;
        while (lineEnd < text_.size() && text_[lineEnd] != L'\r' && text_[lineEnd] != L'\n')
            ++lineEnd;
        ParseLine(lineBegin, lineEnd, line);
        // "\r\n" ends one line, as do a lone "\r" and a lone "\n".
        bool pair = lineEnd + 1 < text_.size() && text_[lineEnd] == L'\r' && text_[lineEnd + 1] == L'\n';
        lineBegin = lineEnd + (pair ? 2 : 1);
    }
}

void ProfileReader::ParseLine(size_t begin, size_t end, size_t lineNumber)
{
    auto trimmed = [&](size_t from, size_t to) {
        while (from < to && IsBlank(text_[from]))
            ++from;
        while (to > from && IsBlank(text_[to - 1]))
            --to;
        return std::make_pair(from, to);
    };
    auto line = trimmed(begin, end);
    // A line that is blank after trimming, or that starts with ';', is skipped without being
    // recorded as ignored.
    if (line.first == line.second || text_[line.first] == L';')
        return;
    if (text_[line.first] == L'[') {
        // The closing bracket is looked for inside this line only: a search back through earlier
        // text made a file of unclosed "[" lines take time growing with the square of their number.
        size_t close = LastInLine(line.first, line.second, L']');
        // The name ends at the last ']' on the line, so '[a]b] x' names section a]b and the text
        // after that bracket is dropped. A '[' line with no ']' falls through and becomes a key
        // line if it has '='.
        if (close != line.second && close > line.first) {
            auto name = trimmed(line.first + 1, close);
            std::wstring_view sectionName(text_.data() + name.first, name.second - name.first);
            // emplace leaves an existing mapping alone, so lookups keep finding the first section
            // of a repeated name.
            firstSection_.emplace(Folded(sectionName), sections_.size());
            // A new section starts with an empty run at the end of entries_. Each key line then
            // moves its endEntry, which keeps every section's entries contiguous.
            sections_.push_back({entries_.size(), entries_.size(), name.first, sectionName.size(), lineNumber, begin});
            // An empty name still gets a section record and a lookup slot, but it is not listed in
            // names_.
            if (!sectionName.empty())
                names_.emplace_back(sectionName);
            return;
        }
    }
    // The split is at the first '=', so in 'a=b=c' the key is a and the value is b=c.
    size_t equals = std::find(text_.begin() + line.first, text_.begin() + line.second, L'=') - text_.begin();
    if (sections_.empty() || equals == line.second) {
        // The column is 1-based from the line start and points at the first non-blank character.
        const TextLocation at = {lineNumber, line.first - begin + 1};
        ignored_.push_back({at, sections_.empty() ? Ignored::BeforeFirstSection
                                : text_[line.first] == L'['  ? Ignored::UnclosedBracket
                                                              : Ignored::NoEquals});
        return;
    }
    auto key = trimmed(line.first, equals);
    auto value = trimmed(equals + 1, line.second);
    size_t length = value.second - value.first;
    wchar_t quote = length >= 2 ? text_[value.first] : L'\0';
    // One pair of matching quotes is removed only when the value has at least two characters: 'x'
    // gives x, while a lone quote or a mismatched pair stays as it is.
    if ((quote == L'"' || quote == L'\'') && text_[value.second - 1] == quote) {
        ++value.first;
        length -= 2;
    }
    entries_.push_back({KeyIndex(std::wstring_view(text_.data() + key.first, key.second - key.first)), key.first,
                        key.second - key.first, value.first, length, lineNumber, begin});
    // The entry just added joins the last section opened, which extends that section's run.
    sections_.back().endEntry = entries_.size();
}

size_t ProfileReader::LastInLine(size_t begin, size_t end, wchar_t c) const
{
    // The scan runs backward so that it finds the last occurrence; a miss returns end.
    for (size_t i = end; i > begin; --i) {
        if (text_[i - 1] == c)
            return i - 1;
    }
    return end;
}

size_t ProfileReader::KeyIndex(std::wstring_view key)
{
    const std::wstring& folded = Folded(key);
    auto found = keys_.find(folded);
    // A name not seen before takes the next id, so ids run 0, 1, 2 in order of first appearance.
    return found != keys_.end() ? found->second : keys_.emplace(folded, keys_.size()).first->second;
}

const std::wstring& ProfileReader::Folded(std::wstring_view name) const
{
    FoldInto(foldBuffer_, name);
    return foldBuffer_;
}

size_t ProfileReader::SectionNamesLength() const
{
    size_t length = 0;
    for (const std::wstring& name : names_)
        length += name.size() + 1;
    // Each name counts its own terminator, e.g. names A and BC give 2 + 3 = 5. The result is 0
    // with no names and never exceeds kBufferSize - 2.
    return std::min(length, kBufferSize - 2);
}

size_t ProfileReader::FindSection(std::wstring_view name) const
{
    auto found = firstSection_.find(Folded(name));
    return found == firstSection_.end() ? kNoSection : found->second;
}

const ProfileReader::Entry* ProfileReader::FindEntry(size_t section, std::wstring_view key) const
{
    // A key found nowhere in the file has no id and fails at once. Otherwise the section's run is
    // scanned, and the first matching entry wins.
    auto folded = keys_.find(Folded(key));
    if (section >= sections_.size() || folded == keys_.end())
        return nullptr;
    const Section& range = sections_[section];
    for (size_t i = range.firstEntry; i < range.endEntry; ++i) {
        if (entries_[i].key == folded->second)
            return &entries_[i];
    }
    return nullptr;
}

std::wstring ProfileReader::GetString(size_t section, std::wstring_view key, std::wstring_view def) const
{
    if (const Entry* entry = FindEntry(section, key))
        return text_.substr(entry->valueBegin, std::min(entry->valueLength, kBufferSize - 1));
    // Only trailing spaces are removed from the default: 'ab  ' gives ab, and a default made only
    // of spaces gives empty text.
    size_t defaultEnd = def.find_last_not_of(L' ');
    return std::wstring(def.substr(0, defaultEnd == std::wstring_view::npos ? 0 : std::min(defaultEnd + 1, kBufferSize - 1)));
}

TextLocation ProfileReader::ValueLocation(size_t section, std::wstring_view key) const
{
    if (const Entry* entry = FindEntry(section, key))
        return {entry->line, entry->valueBegin - entry->lineBegin + 1};
    return SectionLocation(section);
}

std::wstring_view ProfileReader::SectionName(size_t section) const
{
    // at() throws std::out_of_range for an index past the last section.
    const Section& s = sections_.at(section);
    return std::wstring_view(text_.data() + s.nameBegin, s.nameLength);
}

TextLocation ProfileReader::SectionLocation(size_t section) const
{
    if (section >= sections_.size())
        return {};
    const Section& s = sections_[section];
    // The first '[' at or after the line start lies past any leading blanks, so the column points
    // at the header's bracket.
    size_t bracket = text_.find(L'[', s.lineBegin);
    return {s.line, bracket - s.lineBegin + 1};
}

std::vector<ProfileReader::KeyLine> ProfileReader::Lines(size_t section) const
{
    std::vector<KeyLine> lines;
    const Section& s = sections_.at(section);
    lines.reserve(s.endEntry - s.firstEntry);
    for (size_t i = s.firstEntry; i < s.endEntry; ++i) {
        const Entry& e = entries_[i];
        // These views point into text_, so they stay valid only until the next Parse or Load.
        lines.push_back({e.key, std::wstring_view(text_.data() + e.keyBegin, e.keyLength),
                         std::wstring_view(text_.data() + e.valueBegin, e.valueLength),
                         {e.line, e.keyBegin - e.lineBegin + 1},
                         {e.line, e.valueBegin - e.lineBegin + 1}});
    }
    return lines;
}
