#include "framework/text.h"

#include <windows.h>

std::wstring ToUpperCase(const std::wstring& text)
{
    std::wstring out = text;
    if (!out.empty())
        CharUpperBuffW(&out[0], static_cast<DWORD>(out.size()));
    return out;
}

std::wstring ToLowerCase(const std::wstring& text)
{
    std::wstring out = text;
    if (!out.empty())
        CharLowerBuffW(&out[0], static_cast<DWORD>(out.size()));
    return out;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && ToUpperCase(a) == ToUpperCase(b);
}
