#pragma once
// Our reader for INI-style files. The platform's profile functions parse the file again on every
// call (minutes for a large catalogue) and cannot read the BOM-less UTF-16LE copies we write, so
// the file is parsed once into an index that answers with the platform's rules:
// - section names in file order; names and keys compared without regard to case;
// - the first section of a name and the first key of a name win; a missing key gives the default
//   (with its trailing spaces removed);
// - outer blanks of names and values are removed, then one pair of matching quotes (' or ");
// - lines starting with ";" are comments; lines before the first section and lines without "="
//   are ignored; a "[" line without "]" is not a section header;
// - the buffer sentinels: a value is cut to kBufferSize - 1 characters, the section-name count
//   reports kBufferSize - 2 when the names would not fit, and 0 when there are none.
// Decoding: UTF-16LE or UTF-16BE after their byte-order marks, UTF-16LE without a mark (our own
// catalogue copies), everything else as 8-bit text in the ANSI code page, a UTF-8 mark included,
// as the platform does (its three bytes join the first line).
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Folds the case of a name as the profile compares names.
std::wstring FoldCase(std::wstring_view text);
bool SameName(const std::wstring& a, const std::wstring& b);

// The file's bytes as the profile reader sees the text.
std::wstring DecodeProfileBytes(const std::string& bytes);
// UTF-16 bytes from `offset` on as text; an odd last byte is left out.
std::wstring TextFromUtf16(const std::string& bytes, size_t offset, bool bigEndian);

// Where something stands in the file: 1-based line and column; line 0 is nowhere in the file.
struct TextLocation {
    size_t line = 0;
    size_t column = 0;
};

class ProfileReader {
public:
    // The size of the platform call's buffers the sentinels stand for.
    static constexpr size_t kBufferSize = 32768;
    static constexpr size_t kNoSection = static_cast<size_t>(-1);

    // Reads and indexes the whole file; false (and no sections) when it cannot be read.
    bool Load(const std::wstring& path);
    void Parse(std::wstring text);

    // Named sections in file order, repeated names included.
    const std::vector<std::wstring>& SectionNames() const { return names_; }
    // What the platform reports for the name list: the characters of all names with their
    // terminators, kBufferSize - 2 when that would not fit, 0 when there is no section.
    size_t SectionNamesLength() const;

    // The first section named `name`, for repeated lookups; kNoSection when there is none.
    size_t FindSection(std::wstring_view name) const;
    bool HasSection(std::wstring_view name) const { return FindSection(name) != kNoSection; }

    // The value of `key` in a section, at most kBufferSize - 1 characters; `def` (without its
    // trailing spaces) when the section or the key is missing.
    std::wstring GetString(size_t section, std::wstring_view key, std::wstring_view def) const;
    std::wstring GetString(std::wstring_view section, std::wstring_view key, std::wstring_view def) const
    {
        return GetString(FindSection(section), key, def);
    }

    // Where the value GetString gives for `key` starts; the section's header when the key is missing.
    TextLocation ValueLocation(size_t section, std::wstring_view key) const;

    // Every "[...]" header, the repeated and the empty names too, for a checker that looks at all
    // of the file: section 0 to SectionCount() - 1 in file order.
    size_t SectionCount() const { return sections_.size(); }
    std::wstring_view SectionName(size_t section) const;
    TextLocation SectionLocation(size_t section) const;
    struct KeyLine {
        size_t keyId;  // the same for every spelling of a key name: its case folded
        std::wstring_view key;
        std::wstring_view value;  // as GetString gives it, before any cut to the buffer size
        TextLocation keyAt;
        TextLocation valueAt;
    };
    // The section's "key=value" lines in file order, repeated keys included.
    std::vector<KeyLine> Lines(size_t section) const;
    // The lines the reader passes over although they are no comment and not blank: text before the
    // first section, a "[" line without its "]", a line without "=".
    enum class Ignored { BeforeFirstSection, UnclosedBracket, NoEquals };
    struct IgnoredLine {
        TextLocation at;
        Ignored why;
    };
    const std::vector<IgnoredLine>& IgnoredLines() const { return ignored_; }

    // How many different key names the file has: every keyId is below it.
    size_t KeyIdCount() const { return keys_.size(); }

private:
    struct Entry {
        size_t key;  // index into keys_ of the folded name
        size_t keyBegin;
        size_t keyLength;
        size_t valueBegin;
        size_t valueLength;
        size_t line;
        size_t lineBegin;
    };
    // A section's entries are the run [firstEntry, endEntry) of entries_.
    struct Section {
        size_t firstEntry;
        size_t endEntry;
        size_t nameBegin;
        size_t nameLength;
        size_t line;
        size_t lineBegin;
    };

    void ParseLine(size_t begin, size_t end, size_t line);
    // The first entry of `key` in a section, or nullptr.
    const Entry* FindEntry(size_t section, std::wstring_view key) const;
    // The position of the last `c` in [begin, end), or `end` when there is none.
    size_t LastInLine(size_t begin, size_t end, wchar_t c) const;
    size_t KeyIndex(std::wstring_view key);  // adds a name not seen before
    // Every parsed line and every lookup folds a name: one buffer serves them all.
    const std::wstring& Folded(std::wstring_view name) const;

    std::wstring text_;
    std::vector<std::wstring> names_;
    std::vector<Section> sections_;
    std::vector<Entry> entries_;
    std::vector<IgnoredLine> ignored_;
    std::unordered_map<std::wstring, size_t> keys_;          // folded key name -> index
    std::unordered_map<std::wstring, size_t> firstSection_;  // folded section name -> index
    mutable std::wstring foldBuffer_;
};
