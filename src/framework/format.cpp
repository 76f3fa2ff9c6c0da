/*
 * FormatList walks the format once, copying plain text and, at each "%", parsing a directive and
 * rendering the next argument with FormatOne. Numbers go through FormatNumber, which builds the
 * digits and applies the precision; Pad then adds the sign and the width. Arguments are taken in
 * order, and only by known conversions, so an unknown directive or "%%" takes none. FormatArg
 * keeps a text, a signed or an unsigned value, and the conversions read it through asSigned or
 * asUnsigned whatever its kind.
 */
#include "framework/format.h"

#include <cwctype>

FormatArg::FormatArg(const char* text) : kind_(Kind::Text)
{
    // Each byte becomes the character with the same code, 0 to 255; narrow text is not decoded
    // from any code page.
    for (const char* p = text ? text : "(null)"; *p; ++p)
        text_.push_back(static_cast<unsigned char>(*p));
}

namespace {

struct Directive {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    size_t width = 0;
    int precision = -1;
    wchar_t conversion = 0;
};

// Reads flags, width, precision and length modifiers after a '%'; returns the index of the conversion.
size_t ParseDirective(const std::wstring& f, size_t i, Directive& directive)
{
    for (; i < f.size(); ++i) {
        // "#" is accepted and has no effect; the first character that is not a flag ends the
        // flags.
        if (f[i] == L'-') directive.left = true;
        else if (f[i] == L'0') directive.zero = true;
        else if (f[i] == L'+') directive.plus = true;
        else if (f[i] == L' ') directive.space = true;
        else if (f[i] != L'#') break;
    }
    for (; i < f.size() && iswdigit(f[i]); ++i)
        directive.width = directive.width * 10 + (f[i] - L'0');
    if (i < f.size() && f[i] == L'.') {
        directive.precision = 0;
        for (++i; i < f.size() && iswdigit(f[i]); ++i)
            directive.precision = directive.precision * 10 + (f[i] - L'0');
    }
    // Length modifiers are skipped without effect, so "%I64d" and "%ld" read as "%d".
    while (i < f.size() && (f[i] == L'h' || f[i] == L'l' || f[i] == L'L' || f[i] == L'I' ||
                            f[i] == L'6' || f[i] == L'4' || f[i] == L'w'))
        ++i;
    return i;
}

std::wstring Digits(unsigned long long value, unsigned base, bool upper)
{
    const wchar_t* set = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
    std::wstring out;
    do {
        // Example: 255 in base 16 gives "f", then "ff"; zero gives "0", because the loop runs at
        // least once.
        out.insert(out.begin(), set[value % base]);
        value /= base;
    } while (value);
    return out;
}

std::wstring Pad(const std::wstring& sign, std::wstring body, const Directive& directive, bool numeric)
{
    size_t length = sign.size() + body.size();
    if (length >= directive.width)
        return sign + body;
    std::wstring fill(directive.width - length, L' ');
    if (directive.left)
        return sign + body + fill;
    // Zeros go after the sign, and only for numbers without a precision: "%05d" with -42 gives
    // "-0042", while "%05.3d" with 42 gives "  042".
    if (directive.zero && numeric && directive.precision < 0)
        return sign + std::wstring(fill.size(), L'0') + body;
    return fill + sign + body;
}

// A negative int given to %u or %x reads as its 32-bit pattern, as printf would show it.
unsigned long long UnsignedLikePrintf(const FormatArg& arg)
{
    if (arg.kind() == FormatArg::Kind::Signed) {
        long long v = arg.asSigned();
        // Example: -1 given to %x gives "ffffffff", not sixteen digits; values outside the int
        // range keep their 64-bit pattern.
        if (v >= INT32_MIN && v <= INT32_MAX)
            return static_cast<uint32_t>(v);
    }
    return arg.asUnsigned();
}

std::wstring FormatNumber(const FormatArg& arg, const Directive& directive)
{
    std::wstring sign;
    unsigned long long magnitude;
    bool isSigned = directive.conversion == L'd' || directive.conversion == L'i';
    if (isSigned) {
        long long v = arg.asSigned();
        // Negating in unsigned arithmetic keeps the magnitude of the most negative long long,
        // which a signed negation could not hold.
        magnitude = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        sign = v < 0 ? L"-" : directive.plus ? L"+" : directive.space ? L" " : L"";
    } else {
        magnitude = UnsignedLikePrintf(arg);
    }
    unsigned base = (directive.conversion == L'x' || directive.conversion == L'X') ? 16 : 10;
    std::wstring body = Digits(magnitude, base, directive.conversion == L'X');
    if (directive.precision >= 0 && body.size() < static_cast<size_t>(directive.precision))
        body.insert(0, static_cast<size_t>(directive.precision) - body.size(), L'0');
    return Pad(sign, body, directive, true);
}

std::wstring FormatOne(const FormatArg& arg, const Directive& directive)
{
    switch (directive.conversion) {
    case L's':
    case L'S': {
        // A number given to %s prints as an empty string, though it is still padded to the width.
        std::wstring text = arg.kind() == FormatArg::Kind::Text ? arg.text() : std::wstring();
        if (directive.precision >= 0 && text.size() > static_cast<size_t>(directive.precision))
            text.resize(static_cast<size_t>(directive.precision));
        return Pad(L"", text, directive, false);
    }
    case L'c':
        return Pad(L"", std::wstring(1, static_cast<wchar_t>(arg.asUnsigned())), directive, false);
    default:
        return FormatNumber(arg, directive);
    }
}

bool IsConversion(wchar_t c)
{
    return c == L's' || c == L'S' || c == L'd' || c == L'i' || c == L'u' || c == L'x' || c == L'X' ||
           c == L'c';
}

} // namespace

std::wstring FormatList(const std::wstring& format, const std::vector<FormatArg>& args)
{
    std::wstring out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            out.push_back(format[i]);
            continue;
        }
        Directive directive;
        size_t end = ParseDirective(format, i + 1, directive);
        // A "%" at the end, with no conversion character after it, is copied as it stands.
        if (end >= format.size()) {
            out.append(format, i, std::wstring::npos);
            break;
        }
        directive.conversion = format[end];
        if (directive.conversion == L'%') {
            out.push_back(L'%');
        } else if (IsConversion(directive.conversion)) {
            // A conversion with no argument left writes nothing, but its directive is still used
            // up.
            if (next < args.size())
                out += FormatOne(args[next++], directive);
        } else {
            out.append(format, i, end - i + 1);
        }
        // The loop's own increment then moves past the conversion character.
        i = end;
    }
    return out;
}
