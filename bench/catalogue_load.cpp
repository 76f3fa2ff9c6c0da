// How long the main catalogue load takes for a large catalogue (2,000 items of 30 keys), in
// each catalogue encoding, against reading the same keys through the platform's profile calls.
// Run by hand: scripts/wine-run build/catalogue_load.exe
#include "bench_catalogue.h"
#include "catalogue/catalogue_environment.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "framework/overrides.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each encoding's load runs this many times, and its median is reported.
const int kRuns = 5;

// Raised by CountMessage; any message makes main report an invalid catalogue and return 1.
unsigned g_messages = 0;

// Replaces the message box: it prints at most the first 300 characters to stderr and answers IDOK
// without showing a window.
int CountMessage(const std::wstring& text, const std::wstring&, UINT)
{
    ++g_messages;
    fwprintf(stderr, L"message: %ls\n", text.substr(0, 300).c_str());
    return IDOK;
}

// The 30 keys that ItemSection writes, in its order; PlatformMs asks for each of them in every
// section.
const wchar_t* const kItemKeys[] = {
    L"Destination", L"CTOPartNumber", L"Models", L"OSType", L"OS", L"Title", L"Version", L"PartNumber",
    L"Description", L"Dependencies", L"Exclusions", L"Level", L"LevelName", L"Category", L"Corvane", L"Factory",
    L"Minimum", L"Visible", L"Reboot", L"Detect", L"DetectCommand", L"AutoToolName", L"AutoToolVersion", L"AutoDisk",
    L"AutoPath", L"AutoCommand", L"AutoFiles", L"ManualDisk", L"ManualPath", L"ManualCommand",
};

// UTF-16LE gets its byte-order mark followed by the raw wchar_t bytes, 2 per character on Windows.
// UTF-8 gets its mark before the converted bytes. Any other name falls through to CP_ACP with no
// mark.
std::string Encoded(const std::wstring& text, const char* encoding)
{
    std::string name = encoding;
    if (name == "UTF-16LE") {
        std::string bytes = "\xFF\xFE";
        bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
        return bytes;
    }
    std::string bytes = EncodedText(text, name == "UTF-8" ? CP_UTF8 : CP_ACP);
    return name == "UTF-8" ? "\xEF\xBB\xBF" + bytes : bytes;
}

// The main load; the machine's identity and the installers are as the catalogue expects.
double OursMs(size_t& items)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        // Mode flags are reset and a fresh catalogue is made before the timed part, so each run
        // starts alike and neither setup nor destruction is timed.
        Modes() = ModeFlags();
        CInstallObjectArray catalogue;
        times.push_back(TimedMs([&] {
            if (!ReadCatalogue(catalogue, false))
                fwprintf(stderr, L"the load failed\n");
        }));
        // Only the last run's item count is kept.
        items = catalogue.GetSize();
    }
    return Median(times);
}

// The same keys through the platform's profile calls, one call per key as they re-read the file.
double PlatformMs(const std::wstring& path)
{
    std::vector<wchar_t> names(32768), value(32768);
    return TimedMs([&] {
        // Returns the double-null-terminated list of section names and the count of characters
        // copied; the walk stops at that length or at an empty name.
        DWORD length = GetPrivateProfileSectionNamesW(names.data(), 32768, path.c_str());
        for (const wchar_t* name = names.data(); name < names.data() + length && *name; name += wcslen(name) + 1) {
            for (const wchar_t* key : kItemKeys)
                GetPrivateProfileStringW(name, key, L"", value.data(), 32768, path.c_str());
        }
    });
}

std::wstring BenchFolder()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"corvane_catalogue_load";
}

} // namespace

int main()
{
    Overrides().messageBox = CountMessage;
    Overrides().queryMachineIdentity = BenchMachine;
    const std::wstring folder = BenchFolder();
    MakeCD(folder);
    CatalogueEnvironment& env = CatalogueEnv();
    env.catalogPath = folder + L"\\INSTALL.INI";
    env.exeName = L"INSTALL";
    env.currentOSName = L"Windows XP";

    const std::wstring text = CatalogueText();
    double slowestOurs = 0;
    double platformAnsi = 0;
    // Each encoding overwrites the same INSTALL.INI before its runs.
    for (const char* encoding : {"ANSI", "UTF-8", "UTF-16LE"}) {
        std::string bytes = Encoded(text, encoding);
        WriteBytes(env.catalogPath, bytes);
        size_t items = 0;
        double ours = OursMs(items);
        double platform = PlatformMs(env.catalogPath);
        printf("%-8s %zu bytes, %zu items loaded: ours %.1f ms (median of %d), platform %.0f ms\n", encoding,
               bytes.size(), items, ours, kRuns, platform);
        // The summary line compares the slowest of our encodings with the platform's time on the
        // ANSI file only.
        slowestOurs = std::max(slowestOurs, ours);
        if (std::string(encoding) == "ANSI")
            platformAnsi = platform;
    }
    RemoveCD(folder);
    if (g_messages)
        printf("%u messages were shown: the catalogue is not valid\n", g_messages);
    // The 0.001 floor keeps the ratio finite if our time measures zero.
    printf("catalogue-load items=%d ours_ms=%.0f platform_ms=%.0f ratio=%.0f\n", kItems, slowestOurs, platformAnsi,
           platformAnsi / std::max(slowestOurs, 0.001));
    return g_messages ? 1 : 0;
}
