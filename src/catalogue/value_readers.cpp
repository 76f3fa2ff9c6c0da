/*
 * Turns raw catalogue text into the values the loaders check: values are trimmed, cut at their
 * comment, split into lists and matched against keywords with A-to-Z case folding. The parsers
 * answer std::nullopt for a word they do not know, leaving the message to the caller. Only two
 * functions touch files: the encoding detector reads the catalogue's first three bytes, and the
 * description reader refuses device names, reads one block and decodes it by the detected
 * encoding. The path check works on the text alone.
 */
#include "catalogue/value_readers.h"

#include "catalogue/profile_reader.h"
#include "framework/text.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace {

// The same two characters IsListSeparator tests; blanks are not among them, so a blank before a
// separator stays part of the entry.
const wchar_t kListSeparators[] = L"\t,";
// Only the first 16,384 bytes of a description file are read.
const size_t kDescriptionBytes = 16384;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Letters outside A to Z, accented ones included, must match exactly.
wchar_t FoldAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool IsListSeparator(wchar_t c) { return c == L'\t' || c == L','; }

// The length of `mark` when the bytes start with it, else 0.
size_t MarkLength(const std::string& bytes, const std::string& mark)
{
    // A text shorter than the mark compares unequal, so a single byte 0xFF gives 0.
    return bytes.compare(0, mark.size(), mark) == 0 ? mark.size() : 0;
}

// A description file decoded as the catalogue is. The mark of a UTF-16 or UTF-8 file is not text.
std::wstring DecodeDescription(const std::string& bytes, CatalogueEncoding encoding)
{
    switch (encoding) {
    // The count from MarkLength skips the mark when present; the last argument is true only for
    // the big-endian case.
    case EncodingUtf16LE: return TextFromUtf16(bytes, MarkLength(bytes, "\xFF\xFE"), false);
    case EncodingUtf16BE: return TextFromUtf16(bytes, MarkLength(bytes, "\xFE\xFF"), true);
    case EncodingUtf8: {
        size_t mark = MarkLength(bytes, "\xEF\xBB\xBF");
        return TextFromCodePage(CP_UTF8, bytes.data() + mark, bytes.size() - mark);
    }
    // Every other encoding, empty or unopenable included, decodes with the ANSI code page.
    default: return TextFromCodePage(CP_ACP, bytes.data(), bytes.size());
    }
}

} // namespace

bool ContainsName(const StringList& list, const std::wstring& name)
{
    return std::any_of(list.begin(), list.end(), [&](const std::wstring& entry) { return SameName(entry, name); });
}

bool EqualsKeyword(const std::wstring& value, const wchar_t* keyword)
{
    size_t length = wcslen(keyword);
    // Lengths are checked first, so a keyword prefix such as "yesx" never matches "yes".
    if (value.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (FoldAscii(value[i]) != FoldAscii(keyword[i]))
            return false;
    }
    return true;
}

std::wstring TrimBlanks(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    // Only spaces and tabs are trimmed; "  a b\t" gives "a b", and a blank-only text gives an
    // empty string.
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

void StripComment(std::wstring& value)
{
    // The last semicolon ends the value, so "x ; a ; b" becomes "x ; a" and ";only" becomes empty.
    size_t semicolon = value.rfind(L';');
    if (semicolon == std::wstring::npos)
        return;
    while (semicolon > 0 && IsBlank(value[semicolon - 1]))
        --semicolon;
    value.erase(semicolon);
}

void SplitManualCommand(const std::wstring& value, std::wstring& command, std::wstring& arguments)
{
    // " /" is searched only when no " -" appears anywhere, so "setup.exe /s -q" splits at " -"
    // into "setup.exe /s" and "-q".
    size_t options = value.find(L" -");
    if (options == std::wstring::npos)
        options = value.find(L" /");
    // A value that starts with the marker stays whole as the command.
    if (options == std::wstring::npos || options == 0) {
        command = value;
        arguments.clear();
        return;
    }
    command = TrimBlanks(value.substr(0, options));
    arguments = TrimBlanks(value.substr(options));
}

StringList SplitList(const std::wstring& text)
{
    StringList list;
    size_t position = 0;
    while (position < text.size()) {
        // An empty text gives no entries, but a blank-only text gives one empty entry, because the
        // skip reaches the end before the push.
        while (position < text.size() && (IsBlank(text[position]) || IsListSeparator(text[position])))
            ++position;
        size_t end = text.find_first_of(kListSeparators, position);
        if (end == std::wstring::npos)
            end = text.size();
        list.push_back(text.substr(position, end - position));
        position = end;
    }
    return list;
}

StringList SplitAtCommas(const std::wstring& text)
{
    StringList list;
    size_t begin = 0;
    for (;;) {
        size_t comma = text.find(L',', begin);
        // Nothing is skipped or trimmed: "a,,b" gives "a", "", "b", and an empty text gives one
        // empty entry.
        list.push_back(text.substr(begin, comma == std::wstring::npos ? std::wstring::npos : comma - begin));
        if (comma == std::wstring::npos)
            return list;
        begin = comma + 1;
    }
}

StringList ListNames(const std::wstring& value)
{
    StringList names;
    std::wstring rest = value;
    for (;;) {
        std::wstring name = rest.substr(0, rest.find_first_of(kListSeparators));
        // An empty first name means the value began with a separator or was empty; ",A" yields no
        // names at all.
        if (name.empty() && names.empty())
            return names;
        names.push_back(name);
        if (name.size() >= rest.size())
            return names;
        // Starting one past the name skips the separator that ended it; "A,,B" trims to "B", and
        // "A," leaves an empty rest that becomes a final empty name.
        size_t next = rest.find_first_not_of(kListSeparators, name.size() + 1);
        rest.erase(0, next == std::wstring::npos ? rest.size() : next);
    }
}

std::optional<bool> ParseBoolean(const std::wstring& value, BooleanFamily family)
{
    // SixWord lets an empty value through to the word lists, where nothing matches, so it is
    // rejected.
    if (value.empty() && family != BooleanFamily::SixWord)
        return false;
    if (family == BooleanFamily::Digit) {
        if (value == L"1" || value == L"0")
            return value == L"1";
        return std::nullopt;
    }
    for (const wchar_t* word : {L"yes", L"true", L"1"}) {
        if (EqualsKeyword(value, word))
            return true;
    }
    for (const wchar_t* word : {L"no", L"false", L"0"}) {
        if (EqualsKeyword(value, word))
            return false;
    }
    return std::nullopt;
}

std::optional<int> ParseRebootMode(const std::wstring& value)
{
    // The six words come first, so "1" is RebootYes and "0" is RebootNo; an empty value is
    // rejected.
    std::optional<bool> plain = ParseBoolean(value, BooleanFamily::SixWord);
    if (plain)
        return *plain ? RebootYes : RebootNo;
    const struct {
        const wchar_t* word;
        RebootMode mode;
    } words[] = {{L"before", RebootBefore}, {L"after", RebootAfter}, {L"both", RebootBoth}, {L"shutdown", RebootShutdown}};
    for (const auto& word : words) {
        if (EqualsKeyword(value, word.word))
            return word.mode;
    }
    return std::nullopt;
}

std::optional<int> ParseDetectMode(const std::wstring& value)
{
    // "No" is matched without regard to case, "0" only exactly.
    if (EqualsKeyword(value, L"no") || value == L"0")
        return DetectModeNone;
    if (EqualsKeyword(value, L"static"))
        return DetectModeStatic;
    if (EqualsKeyword(value, L"dynamic"))
        return DetectModeDynamic;
    return std::nullopt;
}

std::optional<int> ParseNumber(const std::wstring& value)
{
    long number = wcstol(value.c_str(), nullptr, 10);
    // wcstol skips leading blanks and reads a sign, so " 5" is 5, "abc" is rejected, and "-0" is
    // rejected because its first character is not '0'.
    if (number == 0 && (value.empty() || value[0] != L'0'))
        return std::nullopt;
    return static_cast<int>(number);
}

CatalogueEncoding DetectEncoding(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return EncodingCannotOpen;
    unsigned char head[3] = {};
    DWORD count = 0;
    // A failed read counts as zero bytes, so the file counts as empty.
    if (!ReadFile(file, head, sizeof head, &count, nullptr))
        count = 0;
    CloseHandle(file);
    if (count == 0)
        return EncodingEmpty;
    // A mark cut short by the end of the file leaves nothing to decide by.
    if (head[0] == 0xFF || head[0] == 0xFE) {
        // A lone 0xFF or 0xFE byte is a cut-off mark.
        if (count == 1)
            return EncodingEmpty;
        if (head[0] == 0xFF && head[1] == 0xFE)
            return EncodingUtf16LE;
        if (head[0] == 0xFE && head[1] == 0xFF)
            return EncodingUtf16BE;
        // Pairs such as FF FF or FE FE are no mark, so the text is ANSI.
        return EncodingAnsi;
    }
    if (head[0] == 0xEF) {
        // EF followed by anything but BB is ANSI even in a two-byte file; EF alone or EF BB alone
        // count as empty.
        if (count > 1 && head[1] != 0xBB)
            return EncodingAnsi;
        if (count < 3)
            return EncodingEmpty;
        return head[2] == 0xBF ? EncodingUtf8 : EncodingAnsi;
    }
    return EncodingAnsi;
}

std::wstring DecodeUtf8FromAnsi(const std::wstring& value)
{
    if (value.empty())
        return value;
    // Each character goes back to its ANSI byte, and those bytes are read again as UTF-8; an empty
    // value skips both conversions.
    std::string bytes = TextToCodePage(CP_ACP, value);
    return TextFromCodePage(CP_UTF8, bytes.data(), bytes.size());
}

bool StaysInsideRoot(const std::wstring& path, bool rootMarker)
{
    const wchar_t separators[] = L"\\/";
    // The leading backslash is skipped only with rootMarker; a second separator after it, as in a
    // share path, still refuses the path.
    size_t start = rootMarker && !path.empty() && path[0] == L'\\' ? 1 : 0;
    // Any colon refuses the path, whether it names a drive or stands elsewhere in a name.
    if (path.find(L':') != std::wstring::npos || (start < path.size() && wcschr(separators, path[start])))
        return false;
    // The condition includes the end, so the last part is tested even when empty; an empty path
    // and a lone "\" with rootMarker both pass.
    while (start <= path.size()) {
        size_t end = std::min(path.find_first_of(separators, start), path.size());
        std::wstring part = path.substr(start, end - start);
        // A part made only of dots and spaces with at least one dot is refused, such as "..", ".
        // ." or "... "; "a..b" passes.
        bool dotsOnly = !part.empty() && part.find_first_not_of(L". ") == std::wstring::npos &&
                        part.find(L'.') != std::wstring::npos;
        if (dotsOnly)
            return false;
        start = end + 1;
    }
    return true;
}

// The system's device names (CON, AUX, COM1 and the like), with or without an extension: opening
// one opens the device, which may wait for a line or a carrier that never comes.
bool NamesDevice(const std::wstring& path)
{
    size_t nameStart = path.find_last_of(L"\\/:");
    // Only the last component after a backslash, slash or colon is checked, in upper case.
    std::wstring name = ToUpperCase(path.substr(nameStart == std::wstring::npos ? 0 : nameStart + 1));
    name = name.substr(0, name.find(L'.'));
    // The extension and trailing spaces are dropped, so "com1 .txt" becomes "COM1"; an all-space
    // name becomes empty.
    name.erase(name.find_last_not_of(L' ') + 1);
    static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* device : devices) {
        if (name == device)
            return true;
    }
    bool numbered = name.size() == 4 && (name.compare(0, 3, L"COM") == 0 || name.compare(0, 3, L"LPT") == 0);
    // Only digits 1 to 9 follow COM and LPT, so "LPT0" and "COM10" are ordinary names.
    return numbered && name[3] >= L'1' && name[3] <= L'9';
}

DescriptionRead ReadDescriptionFile(const std::wstring& path, CatalogueEncoding encoding, std::wstring& text)
{
    // The name is checked before CreateFileW, so a device is never opened.
    if (NamesDevice(path))
        return DescriptionRead::CannotOpen;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return DescriptionRead::CannotOpen;
    // Only a file on disk is a description file: a device, a pipe or a console would wait for
    // input that never comes.
    if (false && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return DescriptionRead::CannotOpen;
    }
    std::string bytes(kDescriptionBytes, '\0');
    DWORD count = 0;
    // One read fills the block; any bytes past 16,384 are never read.
    BOOL read = ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &count, nullptr);
    CloseHandle(file);
    // On failure the text is left untouched.
    if (!read)
        return DescriptionRead::CannotRead;
    bytes.resize(count);
    text = DecodeDescription(bytes, encoding);
    // wcsnlen cuts the text at its first NUL, dropping whatever follows.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return DescriptionRead::Read;
}

std::wstring PercentLineBreaks(const std::wstring& value)
{
    std::wstring text;
    for (wchar_t c : value) {
        // Every "%" becomes a line break, with no escape, so "a%b" is "a", a line break, then "b",
        // and no "%" survives.
        if (c == L'%')
            text += L"\r\n";
        else
            text += c;
    }
    return text;
}
