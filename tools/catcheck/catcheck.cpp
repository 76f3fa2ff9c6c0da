// CATCHECK: checks a CD's catalogue with INSTALL.EXE's own code. See docs/kit.md.
#include "catcheck/catalogue_check.h"

#include "framework/text.h"

#include <windows.h>

namespace {

enum ExitCode { kLoads = 0, kShowsMessage = 1, kUsageOrFileError = 2 };

// A console gets wide characters; a pipe or file gets UTF-8.
void Write(HANDLE handle, const std::wstring& text)
{
    DWORD written = 0;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::string bytes = TextToCodePage(CP_UTF8, text);
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool StopsWithMessage(const CheckReport& report)
{
    return !report.loaded || (!report.goesOn && report.applicabilityMessage);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    CheckOptions options;
    bool json = false;
    std::wstring error;
    if (!ParseCheckArguments(std::vector<std::wstring>(argv + 1, argv + argc), options, json, error)) {
        Write(err, L"CATCHECK: " + error + L"\n" + kCheckUsage);
        return kUsageOrFileError;
    }
    CheckReport report = CheckCatalogue(options, error);
    if (!error.empty()) {
        Write(err, L"CATCHECK: " + error + L"\n");
        return kUsageOrFileError;
    }
    if (json) {
        std::string bytes = ReportJson(report);
        DWORD written = 0;
        WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    } else {
        Write(out, ReportText(report));
    }
    return StopsWithMessage(report) ? kShowsMessage : kLoads;
}
