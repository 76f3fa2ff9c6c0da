#include "catalogue/profile_reader.h"

#include <windows.h>

#include <algorithm>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring Utf16FromBytes(const std::string& bytes, size_t offset, bool bigEndian)
{
    std::wstring text((bytes.size() - offset) / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char first = bytes[offset + 2 * i];
        unsigned char second = bytes[offset + 2 * i + 1];
        text[i] = bigEndian ? static_cast<wchar_t>(first << 8 | second) : static_cast<wchar_t>(second << 8 | first);
    }
    return text;
}

std::wstring AnsiToWide(const std::string& bytes)
{
    if (bytes.empty())
        return std::wstring();
    int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], length);
    return text;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x40000000;
    DWORD read = 0;
    if (ok) {
        bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
        ok = bytes.empty() || ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
        bytes.resize(read);
    }
    CloseHandle(file);
    return ok;
}

} // namespace

std::wstring FoldCase(const std::wstring& text)
{
    std::wstring folded = text;
    for (wchar_t& c : folded) {
        if (c >= 0x80) {
            CharUpperBuffW(&folded[0], static_cast<DWORD>(folded.size()));
            return folded;
        }
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return folded;
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

std::wstring DecodeProfileBytes(const std::string& bytes)
{
    if (bytes.size() >= 2) {
        unsigned char first = bytes[0];
        unsigned char second = bytes[1];
        if (first == 0xFF && second == 0xFE)
            return Utf16FromBytes(bytes, 2, false);
        if (first == 0xFE && second == 0xFF)
            return Utf16FromBytes(bytes, 2, true);
        // 8-bit text has no NUL bytes: a text character followed by one is UTF-16LE without a mark.
        if (first != 0 && second == 0)
            return Utf16FromBytes(bytes, 0, false);
    }
    return AnsiToWide(bytes);
}

bool ProfileReader::Load(const std::wstring& path)
{
    std::string bytes;
    bool read = ReadWholeFile(path, bytes);
    Parse(read ? DecodeProfileBytes(bytes) : std::wstring());
    return read;
}

void ProfileReader::Parse(const std::wstring& text)
{
    text_ = text;
    names_.clear();
    sections_.clear();
    firstSection_.clear();
    size_t current = std::wstring::npos;
    size_t lineBegin = 0;
    while (lineBegin < text_.size()) {
        size_t lineEnd = text_.find_first_of(L"\r\n", lineBegin);
        if (lineEnd == std::wstring::npos)
            lineEnd = text_.size();
        ParseLine(lineBegin, lineEnd, current);
        lineBegin = lineEnd + 1;
    }
}

void ProfileReader::ParseLine(size_t begin, size_t end, size_t& current)
{
    auto trimmed = [&](size_t from, size_t to) {
        while (from < to && IsBlank(text_[from]))
            ++from;
        while (to > from && IsBlank(text_[to - 1]))
            --to;
        return std::make_pair(from, to);
    };
    auto line = trimmed(begin, end);
    if (line.first == line.second || text_[line.first] == L';')
        return;
    if (text_[line.first] == L'[') {
        size_t close = text_.rfind(L']', line.second - 1);
        if (close != std::wstring::npos && close > line.first) {
            auto name = trimmed(line.first + 1, close);
            std::wstring sectionName = text_.substr(name.first, name.second - name.first);
            current = sections_.size();
            sections_.emplace_back();
            firstSection_.emplace(FoldCase(sectionName), current);
            if (!sectionName.empty())
                names_.push_back(sectionName);
            return;
        }
    }
    size_t equals = std::find(text_.begin() + line.first, text_.begin() + line.second, L'=') - text_.begin();
    if (current == std::wstring::npos || equals == line.second)
        return;
    auto key = trimmed(line.first, equals);
    auto value = trimmed(equals + 1, line.second);
    size_t length = value.second - value.first;
    wchar_t quote = length >= 2 ? text_[value.first] : L'\0';
    if ((quote == L'"' || quote == L'\'') && text_[value.second - 1] == quote) {
        ++value.first;
        length -= 2;
    }
    sections_[current].entries.push_back({FoldCase(text_.substr(key.first, key.second - key.first)), value.first, length});
}

size_t ProfileReader::SectionNamesLength() const
{
    size_t length = 0;
    for (const std::wstring& name : names_)
        length += name.size() + 1;
    return std::min(length, kBufferSize - 2);
}

bool ProfileReader::HasSection(const std::wstring& section) const
{
    return FindSection(section) != nullptr;
}

const ProfileReader::Section* ProfileReader::FindSection(const std::wstring& section) const
{
    auto found = firstSection_.find(FoldCase(section));
    return found == firstSection_.end() ? nullptr : &sections_[found->second];
}

std::wstring ProfileReader::GetString(const std::wstring& section, const std::wstring& key,
                                      const std::wstring& def) const
{
    if (const Section* found = FindSection(section)) {
        std::wstring foldedKey = FoldCase(key);
        for (const Entry& entry : found->entries) {
            if (entry.foldedKey == foldedKey)
                return text_.substr(entry.valueBegin, std::min(entry.valueLength, kBufferSize - 1));
        }
    }
    size_t defaultEnd = def.find_last_not_of(L' ');
    return def.substr(0, defaultEnd == std::wstring::npos ? 0 : std::min(defaultEnd + 1, kBufferSize - 1));
}
