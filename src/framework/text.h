#pragma once
// Case rules for paths, switches and names, as the system compares them.
#include <string>

std::wstring ToUpperCase(const std::wstring& text);
std::wstring ToLowerCase(const std::wstring& text);
bool EqualNoCase(const std::wstring& a, const std::wstring& b);

// Bytes of a code page (the ANSI code page CP_ACP, UTF-8) as text, and text as such bytes.
std::wstring TextFromCodePage(unsigned codePage, const char* bytes, size_t count);
std::string TextToCodePage(unsigned codePage, const std::wstring& text);
