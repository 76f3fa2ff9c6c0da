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
#include <unordered_map>
#include <vector>

// Folds the case of a name as the profile compares names.
std::wstring FoldCase(const std::wstring& text);
bool SameName(const std::wstring& a, const std::wstring& b);

// The file's bytes as the profile reader sees the text.
std::wstring DecodeProfileBytes(const std::string& bytes);

class ProfileReader {
public:
    // The size of the platform call's buffers the sentinels stand for.
    static constexpr size_t kBufferSize = 32768;

    // Reads and indexes the whole file; false (and no sections) when it cannot be read.
    bool Load(const std::wstring& path);
    void Parse(const std::wstring& text);

    // Named sections in file order, repeated names included.
    const std::vector<std::wstring>& SectionNames() const { return names_; }
    // What the platform reports for the name list: the characters of all names with their
    // terminators, kBufferSize - 2 when that would not fit, 0 when there is no section.
    size_t SectionNamesLength() const;
    bool HasSection(const std::wstring& section) const;

    // The value of `key` in the first section named `section`, at most kBufferSize - 1
    // characters; `def` when the section or the key is missing.
    std::wstring GetString(const std::wstring& section, const std::wstring& key, const std::wstring& def) const;

private:
    struct Entry {
        std::wstring foldedKey;
        size_t valueBegin;
        size_t valueLength;
    };
    struct Section {
        std::vector<Entry> entries;
    };

    void ParseLine(size_t begin, size_t end, size_t& current);
    const Section* FindSection(const std::wstring& section) const;

    std::wstring text_;
    std::vector<std::wstring> names_;
    std::vector<Section> sections_;
    std::unordered_map<std::wstring, size_t> firstSection_;  // folded name -> index in sections_
};
