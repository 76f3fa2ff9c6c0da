/*
 * Changes case with the system's character tables and converts between wide text and code-page
 * bytes, sizing each result with a first conversion call that only measures.
 */
#include "framework/text.h"

#include <windows.h>

std::wstring ToUpperCase(const std::wstring& text)
{
    std::wstring out = text;
    // The empty check keeps &out[0] from being taken on an empty string.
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

std::wstring TextFromCodePage(unsigned codePage, const char* bytes, size_t count)
{
    if (count == 0)
        return std::wstring();
    // With no output buffer the call only returns how many wide characters the bytes need; the
    // second call fills a string of exactly that size.
    int length = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), &text[0], length);
    return text;
}

std::string TextToCodePage(unsigned codePage, const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                     nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &bytes[0], length, nullptr, nullptr);
    return bytes;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    // Unequal lengths answer false without making the two upper-case copies.
    return a.size() == b.size() && ToUpperCase(a) == ToUpperCase(b);
}
