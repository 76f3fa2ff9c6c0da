#pragma once
// Integrity checks of the files a resumed run reads back. A cut or a failing disk can leave a
// file that still reads as a plausible queue or catalogue; a CRC-32 written with it, where the
// file's older readers do not look, tells such a file from the one the run wrote.
#include <cstdint>
#include <string>

// CRC-32 (the zip polynomial) of `size` bytes, continuing from the CRC of what came before.
uint32_t Crc32(const void* data, size_t size, uint32_t previous = 0);
uint32_t Crc32(const std::wstring& text, uint32_t previous = 0);

// The whole file as UTF-16LE text, NULs included; false when it cannot be read or its length is
// not a whole number of characters.
bool ReadWholeUtf16File(const std::wstring& path, std::wstring& text);

// The catalogue copy's last line: a comment, which the profile functions skip, holding the
// CRC-32 of every byte before it.
std::wstring CopyCheckLine(uint32_t crc);

// True when the copy at `path` ends in its check line and the bytes before it match it; `check`
// is then the value the line holds.
bool ReadCheckedCopy(const std::wstring& path, uint32_t& check);
