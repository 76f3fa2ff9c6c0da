#pragma once
// printf-style formatting into a std::wstring, independent of the C runtime's idea of %s.
//
// Conversions: %s %ls %S (wide string; a narrow const char* argument is widened byte by byte),
// %d %i (signed), %u (unsigned), %x %X (hexadecimal), %c (one character), %% (a percent sign).
// Flags '-', '0', '+', ' ' and a decimal width apply to every conversion; a precision
// (".n") limits a string to n characters and gives numbers at least n digits.
// Length modifiers (h, l, ll, I64) are accepted and ignored: the argument's own type decides.
// A conversion with no argument left yields nothing; an unknown conversion is copied as it stands.
#include <cstdint>
#include <string>
#include <vector>

class FormatArg {
public:
    enum class Kind { Text, Signed, Unsigned };

    FormatArg(const std::wstring& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const wchar_t* text) : kind_(Kind::Text), text_(text ? text : L"(null)") {}
    FormatArg(const char* text);
    FormatArg(wchar_t c) : kind_(Kind::Unsigned), unsigned_(c) {}
    FormatArg(int v) : kind_(Kind::Signed), signed_(v) {}
    FormatArg(long v) : kind_(Kind::Signed), signed_(v) {}
    FormatArg(long long v) : kind_(Kind::Signed), signed_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Unsigned), unsigned_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Unsigned), unsigned_(v) {}
    FormatArg(unsigned long long v) : kind_(Kind::Unsigned), unsigned_(v) {}

    Kind kind() const { return kind_; }
    const std::wstring& text() const { return text_; }
    long long asSigned() const { return kind_ == Kind::Signed ? signed_ : static_cast<long long>(unsigned_); }
    unsigned long long asUnsigned() const
    {
        return kind_ == Kind::Signed ? static_cast<unsigned long long>(signed_) : unsigned_;
    }

private:
    Kind kind_;
    std::wstring text_;
    long long signed_ = 0;
    unsigned long long unsigned_ = 0;
};

std::wstring FormatList(const std::wstring& format, const std::vector<FormatArg>& args);

template <typename... Args>
std::wstring Format(const std::wstring& format, const Args&... args)
{
    return FormatList(format, std::vector<FormatArg>{FormatArg(args)...});
}
