#pragma once
// Case rules for paths, switches and names, as the system compares them.
#include <string>

std::wstring ToUpperCase(const std::wstring& text);
std::wstring ToLowerCase(const std::wstring& text);
bool EqualNoCase(const std::wstring& a, const std::wstring& b);
