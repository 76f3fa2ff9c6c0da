/*
 * Computes a table-driven CRC-32 over raw bytes or UTF-16 text, formats the check line a catalogue
 * copy ends with, and reads such a copy back to test it: the last line must be exactly the check
 * line, and its value must equal the CRC of every character before it.
 */
#include "records/resume_check.h"

#include "framework/files.h"
#include "framework/format.h"

#include <windows.h>

#include <array>
#include <cwchar>

namespace {

const wchar_t kCopyCheckKey[] = L";Check=";
const size_t kHexDigits = 8;

std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table = {};
    for (uint32_t n = 0; n < table.size(); ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

} // namespace

uint32_t Crc32(const void* data, size_t size, uint32_t previous)
{
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    // Inverting on entry and exit lets calls chain: the CRC of a followed by b equals Crc32(b, its
    // size, Crc32(a, its size)).
    uint32_t c = ~previous;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

uint32_t Crc32(const std::wstring& text, uint32_t previous)
{
    return Crc32(text.data(), text.size() * sizeof(wchar_t), previous);
}

std::wstring CopyCheckLine(uint32_t crc) { return Format(L"%s%08X\r\n", kCopyCheckKey, static_cast<unsigned>(crc)); }

bool ReadWholeUtf16File(const std::wstring& path, std::wstring& text)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes) || bytes.size() % sizeof(wchar_t) != 0)
        return false;
    text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    return true;
}

bool ReadCheckedCopy(const std::wstring& path, uint32_t& check)
{
    std::wstring text;
    if (!ReadWholeUtf16File(path, text))
        return false;
    // The line is the 7-character key, 8 hex digits and CR LF, 17 characters in all; a shorter
    // file cannot hold it.
    const size_t lineLength = wcslen(kCopyCheckKey) + kHexDigits + 2;
    if (text.size() < lineLength)
        return false;
    const size_t line = text.size() - lineLength;
    std::wstring digits = text.substr(line + wcslen(kCopyCheckKey), kHexDigits);
    // Only uppercase hex digits pass, as CopyCheckLine writes them; e.g. a line ending in
    // lowercase digits is refused.
    if (text.compare(line, wcslen(kCopyCheckKey), kCopyCheckKey) != 0 ||
        digits.find_first_not_of(L"0123456789ABCDEF") != std::wstring::npos)
        return false;
    check = static_cast<uint32_t>(wcstoul(digits.c_str(), nullptr, 16));
    // Re-formatting the value and comparing the whole tail also demands the closing CR LF; the CRC
    // then covers line * sizeof(wchar_t) bytes, the text before the line.
    return CopyCheckLine(check) == text.substr(line) && Crc32(text.data(), line * sizeof(wchar_t)) == check;
}
