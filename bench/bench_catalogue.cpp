/*
 * Builds the shared benchmark catalogue and the files around it: CatalogueText joins a [System]
 * section and one ItemSection per item index, EncodedText turns that text into bytes, and
 * WriteBytes stores them. MakeCD lays out an APPS folder with a SETUP.EXE per item, named by the
 * same Name function as the sections. RemoveCD takes down what MakeCD made, plus the INSTALL.INI
 * the benchmarks write. BenchMachine fills the identity that the catalogue's ModelID, Models and
 * Destination values name. TimedMs and Median time a piece of work and pick the middle result.
 */
#include "bench_catalogue.h"

#include <windows.h>

#include <algorithm>

namespace {

// Offsetting by 10000 gives every name the same width while item < 90000: item 5 gives ITEM10005
// and item 1999 gives ITEM11999.
std::wstring Name(int item) { return L"ITEM" + std::to_wstring(10000 + item); }

std::wstring ItemSection(int i)
{
    std::wstring name = Name(i);
    // Wraps at the end, so item 1999 gets ITEM10000 as its next item.
    std::wstring next = Name((i + 1) % kItems);
    std::wstring text = L"[" + name + L"]\r\n";
    auto key = [&](const wchar_t* k, const std::wstring& v) { text += std::wstring(k) + L"=" + v + L"\r\n"; };
    key(L"Destination", i % 7 == 0 ? L"U,UT" : L"");
    key(L"CTOPartNumber", L"PN4711");
    key(L"Models", i % 3 == 0 ? L"Aero 5100,Aero 5200" : L"");
    key(L"OSType", L"Windows XP");
    key(L"OS", L"no");
    // Spreads the title numbers over the items: item 1 gives 7919 % 2000 = 1919.
    key(L"Title", L"Product " + std::to_wstring((i * 7919) % kItems) + L" for the Aero series");
    key(L"Version", L"1." + std::to_wstring(i % 10));
    key(L"PartNumber", L"PN-" + std::to_wstring(i));
    key(L"Description", L"Installs item " + std::to_wstring(i) + L".%Second line of the description.");
    // Items 3 and up depend on the two items before them: item 3 lists ITEM10002,ITEM10001, and
    // items 0 to 2 have no dependencies.
    key(L"Dependencies", i > 2 ? Name(i - 1) + L"," + Name(i - 2) : L"");
    // Only every 50th item excludes the item after it.
    key(L"Exclusions", i % 50 == 0 ? next : L"");
    key(L"Level", std::to_wstring(i % 40));
    key(L"LevelName", L"Level group");
    key(L"Category", L"Drivers ; category");
    key(L"Corvane", L"yes");
    key(L"Factory", i % 2 ? L"yes" : L"no");
    key(L"Minimum", L"no");
    key(L"Visible", L"yes");
    key(L"Reboot", L"after");
    key(L"Detect", L"static");
    key(L"DetectCommand", L"DETECT.EXE " + name);
    key(L"AutoToolName", L"Tool");
    key(L"AutoToolVersion", L"2.0");
    key(L"AutoDisk", L"1");
    key(L"AutoPath", L"APPS\\" + name);
    key(L"AutoCommand", L"SETUP.EXE -s -f2\"C:\\" + name + L".LOG\"");
    key(L"AutoFiles", L"SETUP.EXE,DATA1.CAB,DATA2.CAB");
    key(L"ManualDisk", L"1");
    key(L"ManualPath", L"APPS\\" + name);
    key(L"ManualCommand", L"SETUP.EXE /manual");
    return text;
}

} // namespace

bool BenchMachine(MachineIdentity& identity)
{
    identity.productName = L"Aero 5100";
    identity.baseboardProduct = L"AERO5-MB";
    identity.version = L"PN4711-U2";
    identity.versionTag = L"U";
    identity.oemTag = L"7";
    return true;
}

std::wstring CatalogueText()
{
    std::wstring text = L"; generated catalogue\r\n[System]\r\nInstallVersion=1.07\r\nModelName=Aero\r\n"
                        L"ModelID=Aero 5100,Aero 5200\r\nTempInstallPath=C:\\KTLXTMP\r\n";
    for (int i = 0; i < kItems; ++i)
        text += ItemSection(i);
    return text;
}

std::string EncodedText(const std::wstring& text, unsigned codePage)
{
    // The first call only measures the byte count; the second call fills a string of exactly that
    // size.
    int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(length, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &bytes[0], length, nullptr, nullptr);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // True only if the file opened and WriteFile succeeded; CREATE_ALWAYS replaces an existing
    // file.
    bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok;
}

void MakeCD(const std::wstring& folder)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\APPS").c_str(), nullptr);
    for (int i = 0; i < kItems; ++i) {
        std::wstring itemFolder = folder + L"\\APPS\\" + Name(i);
        CreateDirectoryW(itemFolder.c_str(), nullptr);
        // Each SETUP.EXE holds only two bytes.
        WriteBytes(itemFolder + L"\\SETUP.EXE", "MZ");
    }
}

void RemoveCD(const std::wstring& folder)
{
    // Works inward (files, then item folders, then APPS, INSTALL.INI and the root), because
    // RemoveDirectoryW only removes empty folders.
    for (int i = 0; i < kItems; ++i) {
        std::wstring itemFolder = folder + L"\\APPS\\" + Name(i);
        DeleteFileW((itemFolder + L"\\SETUP.EXE").c_str());
        RemoveDirectoryW(itemFolder.c_str());
    }
    RemoveDirectoryW((folder + L"\\APPS").c_str());
    DeleteFileW((folder + L"\\INSTALL.INI").c_str());
    RemoveDirectoryW(folder.c_str());
}

double TimedMs(const std::function<void()>& work)
{
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    // Converts counter ticks to milliseconds: 3,000,000 ticks at a frequency of 10,000,000 per
    // second give 300 ms.
    return (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    // The list of times must not be empty; with 5 times, the sorted index 2 is taken.
    return times[times.size() / 2];
}
