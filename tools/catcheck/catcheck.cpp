// CATCHECK: checks a CD's catalogue with INSTALL.EXE's own code. See docs/kit.md.
#include "catcheck/catalogue_check.h"

#include "framework/text.h"

#include <windows.h>

namespace {

// Writes the bytes as they are, with no conversion; the JSON and SARIF reports arrive already
// encoded as UTF-8 and go out this way.
void WriteBytes(HANDLE handle, const std::string& bytes)
{
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// A console gets wide characters; a pipe or file gets UTF-8.
void Write(HANDLE handle, const std::wstring& text)
{
    DWORD written = 0;
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle, so a stream redirected to a pipe or file
    // falls to the UTF-8 branch.
    if (GetConsoleMode(handle, &mode))
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    else
        WriteBytes(handle, TextToCodePage(CP_UTF8, text));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    CheckOptions options;
    CheckOutput output;
    std::wstring error;
    // Only the words after the program name are parsed; a failure prints the reason and then the
    // usage text to standard error.
    if (!ParseCheckArguments(std::vector<std::wstring>(argv + 1, argv + argc), options, output, error)) {
        Write(err, L"CATCHECK: " + error + L"\n" + kCheckUsage);
        return kCheckUsageError;
    }
    CheckReport report = CheckCatalogue(options, error);
    // A non-empty error means the catalogue could not be checked at all, so no report is written.
    if (!error.empty()) {
        Write(err, L"CATCHECK: " + error + L"\n");
        return kCheckUsageError;
    }
    switch (output.format) {
    case OutputFormat::Json: WriteBytes(out, ReportJson(report)); break;
    case OutputFormat::Sarif: WriteBytes(out, ReportSarif(report, options.catalogue)); break;
    case OutputFormat::Text: Write(out, ReportText(report, options.catalogue)); break;
    }
    // The exit code follows the problems found, with --strict making warnings count too.
    return CheckExitCodeOf(report, output.strict);
}
