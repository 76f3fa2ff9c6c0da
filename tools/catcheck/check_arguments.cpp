/*
 * Turns CATCHECK's command-line words into the check options and output choices, and holds the
 * usage text printed on a mistake. A flag that takes a value consumes the next word, and the one
 * word that is not a flag names the catalogue. An operating system can be given by a short alias,
 * by its name in the shared name table or by its number there, and each way sets both a code and a
 * bitness. Parsing stops at the first mistake and leaves its text in the error.
 */
#include "catcheck/catalogue_check.h"

#include "framework/text.h"
#include "platform/os_version.h"

#include <cwchar>

const wchar_t kCheckUsage[] =
    L"usage: CATCHECK <catalogue> [--model NAME] [--baseboard NAME] [--version TEXT] [--destination CODE]\n"
    L"                [--os CODE-or-name] [--auto] [--custom] [--display] [--select A,B,...]\n"
    L"                [--nodetect FILE] [--json | --sarif] [--strict]\n"
    L"  --os takes a code 0 to 11, winxp, vista, vista64, win7, win7-64, or a name such as \"Windows XP\".\n"
    L"  Exit code: 0 no error, 1 errors (with --strict warnings too), 2 usage or file error.\n";

namespace {

struct OSAlias {
    const wchar_t* name;
    int code;
    const wchar_t* bitness;
};

// Aliases are tried before the name table, ignoring case, and each carries the same bitness
// BitnessOf would give its code.
const OSAlias kOSAliases[] = {
    {L"winxp", OSWinXP, L""},     {L"vista", OSVista32, L"32"},   {L"vista64", OSVista64, L"64"},
    {L"win7", OSWin7_32, L"32"},  {L"win7-64", OSWin7_64, L"64"},
};

// The bitness that goes with a 32- or 64-bit entry of the name table.
const wchar_t* BitnessOf(int code)
{
    // Keeps a code chosen by name or number in step with the alias table, so "vista64" and
    // Vista64's number both give "64".
    return code == OSVista64 || code == OSWin7_64 ? L"64" : code == OSVista32 || code == OSWin7_32 ? L"32" : L"";
}

bool ParseOS(const std::wstring& text, CheckOptions& options)
{
    for (const OSAlias& alias : kOSAliases) {
        if (EqualNoCase(text, alias.name)) {
            options.osCode = alias.code;
            options.bitness = alias.bitness;
            return true;
        }
    }
    const std::vector<std::wstring> names = OSNameTable();
    // The table's index is the code: text matches an entry by its name, ignoring case, or by its
    // exact decimal index, so "3" picks code 3 but "03" matches nothing.
    for (size_t code = 0; code < names.size(); ++code) {
        if (EqualNoCase(text, names[code]) || text == std::to_wstring(code)) {
            options.osCode = static_cast<int>(code);
            options.bitness = BitnessOf(options.osCode);
            return true;
        }
    }
    return false;
}

std::vector<std::wstring> SplitAtCommas(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    // Empty parts are dropped: "A,,B," gives A and B, and an empty text gives no parts; the <=
    // lets the text after the last comma be taken.
    for (size_t start = 0; start <= text.size();) {
        size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos)
            comma = text.size();
        if (comma > start)
            parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

} // namespace

bool ParseCheckArguments(const std::vector<std::wstring>& args, CheckOptions& options, CheckOutput& output,
                         std::wstring& error)
{
    // Only the output choices are reset here; options keeps whatever the caller already put in it.
    output = CheckOutput();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        // Takes the word after the flag as its value and moves i past it, so a value that looks
        // like a flag, as in --model --json, is still taken as the model.
        auto value = [&](std::wstring& out) {
            if (i + 1 >= args.size()) {
                error = arg + L" needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::wstring text;
        if (arg == L"--model") {
            if (!value(options.model)) return false;
        } else if (arg == L"--baseboard") {
            if (!value(options.baseboard)) return false;
        } else if (arg == L"--version") {
            if (!value(options.version)) return false;
        } else if (arg == L"--destination") {
            if (!value(text)) return false;
            options.destination = text;
        } else if (arg == L"--os") {
            if (!value(text)) return false;
            if (!ParseOS(text, options)) {
                error = L"--os: unknown operating system \"" + text + L"\"";
                return false;
            }
        } else if (arg == L"--select") {
            if (!value(text)) return false;
            options.select = SplitAtCommas(text);
        } else if (arg == L"--nodetect") {
            if (!value(options.noDetectList)) return false;
        } else if (arg == L"--auto") {
            options.automatic = true;
        } else if (arg == L"--custom") {
            options.custom = true;
        } else if (arg == L"--display") {
            options.display = true;
        } else if (arg == L"--json") {
            output.format = OutputFormat::Json;
        } else if (arg == L"--sarif") {
            output.format = OutputFormat::Sarif;
        } else if (arg == L"--strict") {
            output.strict = true;
        } else if (arg.rfind(L"--", 0) == 0 || !options.catalogue.empty()) {
            error = L"unknown argument \"" + arg + L"\"";
            return false;
        } else {
            options.catalogue = arg;
        }
    }
    if (options.catalogue.empty())
        error = L"no catalogue named";
    // The result is whether error stayed empty; a repeated flag is not an error, the later value
    // simply wins.
    return error.empty();
}
