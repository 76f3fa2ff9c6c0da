#pragma once
// The primitive readers every catalogue loader builds on: comment stripping, the list
// splitters, the keyword parsers, the byte-order-mark detector and the description file.
// They only compute; the loaders decide which message a rejected value gets.
#include "catalogue/install_object.h"

#include <optional>
#include <string>

// How the catalogue file is encoded, detected once per load from its first bytes.
enum CatalogueEncoding {
    EncodingCannotOpen = -1,
    EncodingEmpty = 0,
    EncodingAnsi = 1,
    EncodingUtf16LE = 2,
    EncodingUtf16BE = 3,
    EncodingUtf8 = 4,
};

// Which words a boolean key accepts.
enum class BooleanFamily {
    SixWord,  // yes/true/1 and no/false/0; anything else, the empty value too, is rejected
    Lenient,  // the six words, and the empty value as 0
    Digit,    // "1" and "0", and the empty value as 0
};

// Whether a catalogue path stays inside the folder it is taken relative to: no drive, no share,
// not rooted, and no part made of dots alone ("." and ".."; "..." too, which the system reads as
// ".."). With `rootMarker`, a single leading backslash is allowed: the command paths use it for
// the root itself.
bool StaysInsideRoot(const std::wstring& path, bool rootMarker = false);

// Whether `list` holds `name`, compared without regard to case like section names.
bool ContainsName(const StringList& list, const std::wstring& name);

// Whole-value comparison with a keyword, folding only the letters A to Z.
bool EqualsKeyword(const std::wstring& value, const wchar_t* keyword);
std::wstring TrimBlanks(const std::wstring& text);

// Ends the value before its last ";" and the spaces and tabs right before it.
void StripComment(std::wstring& value);

// ManualCommand holds the program and, from its first " -" (else " /"), the arguments.
void SplitManualCommand(const std::wstring& value, std::wstring& command, std::wstring& arguments);

// Splits a list value at tabs and commas. Blanks after a separator are skipped, a run of
// separators counts as one, blanks before a separator stay with the entry, and a value that
// ends in a separator yields a final empty entry.
StringList SplitList(const std::wstring& text);
// Splits at commas alone, entries as they stand.
StringList SplitAtCommas(const std::wstring& text);

// The section names of a Dependencies or Exclusions value: each runs to the next tab or comma;
// the separators after it are dropped, blanks are kept. An empty first name means no names; a
// value ending in separators ends in an empty name, which no section bears.
StringList ListNames(const std::wstring& value);

std::optional<bool> ParseBoolean(const std::wstring& value, BooleanFamily family);
// Reboot values: no 0, yes 1, before 2, after 3, both 4, shutdown 5 (RebootMode).
std::optional<int> ParseRebootMode(const std::wstring& value);
// Detect values: no or 0 none, static, dynamic (DetectMode).
std::optional<int> ParseDetectMode(const std::wstring& value);
// A signed decimal by its leading digits ("12ab" is 12); 0 only when the text starts with "0".
std::optional<int> ParseNumber(const std::wstring& value);

CatalogueEncoding DetectEncoding(const std::wstring& path);

// Text the profile reader handed through as ANSI characters, decoded as the UTF-8 it was.
std::wstring DecodeUtf8FromAnsi(const std::wstring& value);

enum class DescriptionRead { Read, CannotOpen, CannotRead };
// Reads at most 16,384 bytes of a description file, decoded by the catalogue's encoding, not by
// the file's own mark: a UTF-16 or UTF-8 catalogue's description files are in its encoding, and
// their mark is dropped; under any other catalogue the bytes are ANSI. The text ends at the first NUL.
DescriptionRead ReadDescriptionFile(const std::wstring& path, CatalogueEncoding encoding, std::wstring& text);

// Every "%" of a Description value stands for a line break.
std::wstring PercentLineBreaks(const std::wstring& value);
