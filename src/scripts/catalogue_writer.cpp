/*
 * Writes the loaded catalogue back out as an INI copy of one of three kinds: the diskette copy
 * with descriptions, the work copy a resumed run reads back, and the silent copy. Each is one
 * GeneratedFile filled by a CatalogueCopy, which writes the [System] section and then one section
 * per item that passes the filter, ending in a check line when a resumed run reads it. The work
 * and silent copies share one temporary path.
 */
#include "scripts/catalogue_writer.h"

#include "records/resume_check.h"
#include "catalogue/mode_flags.h"
#include "scripts/generated_file.h"
#include "scripts/script_rules.h"

#include <windows.h>
#include <commdlg.h>

namespace {

// What distinguishes the three copies besides their target.
struct CopyKind {
    bool withDescription = false;     // the diskette copy carries the description texts
    bool everyItemMinimum = false;    // CTO write mode marks every written item as minimum
    bool withSupportSilent = false;   // only the silent copy carries SupportSilent
    bool everyItemUnfiltered = false; // the silent copy takes every item under factory filter 0
    bool withCheckLine = false;       // a copy a resumed run reads back ends in its check line
};

// Under a nonzero factory filter an item is written when it is not factory-installed or is an OS
// item, whatever the kind; under filter 0, when the kind takes every item or the item is
// minimum-selected or an OS item. E.g. Factory set, OS clear, filter 1: skipped.
bool IsItemWritten(const CInstallObject& item, int factoryFilter, const CopyKind& kind)
{
    if (factoryFilter != 0)
        return !item.Factory || item.OS;
    return kind.everyItemUnfiltered || item.MinimumSelected || item.OS;
}

std::wstring Flag(bool value) { return value ? L"1" : L"0"; }

// Line breaks inside a description would end its line; the catalogue spells them "%".
std::wstring DescriptionValue(const std::wstring& text)
{
    std::wstring value;
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR LF pair becomes one % and a lone CR or LF becomes one each, so "a\r\nb\nc" gives
        // "a%b%c".
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        value += text[i] == L'\r' || text[i] == L'\n' ? L'%' : text[i];
    }
    return value;
}

// The loader splits the arguments off the manual command; the copy puts them back.
std::wstring ManualCommandValue(const CInstallObject& item)
{
    return item.ManualArguments.empty() ? item.ManualCommand : item.ManualCommand + L" " + item.ManualArguments;
}

class CatalogueCopy {
public:
    CatalogueCopy(GeneratedFile& file, const CopyKind& kind) : file_(file), kind_(kind) {}

    void WriteSystem(const CInstallObjectArray& c)
    {
        file_.WriteFormat(L"[%s]\r\n", L"System");
        if (IsSteppedMode(c)) {
            Key(L"InstallVersion", c.InstallVersion);
            Key(L"InstallStart", c.InstallStart);
        }
        Key(L"Version", c.Version);
        Key(L"ModelName", c.ModelName);
        Key(L"ModelID", JoinList(c.ModelID));
        Key(L"Production", Flag(c.Production));
        Key(L"AutoAppsInstall", Flag(c.AutoAppsInstall));
        Key(L"CustomSystemInstall", Flag(c.CustomSystemInstall));
        Key(L"OSReinstall", Flag(c.OSReinstall));
        Key(L"Partitions", Format(L"%d", c.Partitions));
        // The key appears only when the function is off, and then as 0.
        if (c.NoSciFunction)
            Key(L"SciFunctionSupported", L"0");
        // These flags are written only when set; a clear one leaves no key at all.
        SetOnly(L"Inventec", c.Inventec);
        SetOnly(L"Quanta", c.Quanta);
        SetOnly(L"Asus", c.Asus);
        SetOnly(L"SupportCBCD", c.SupportCBCD);
        SetOnly(L"InstallFromDriveC", c.InstallFromDriveC);
        SetOnly(L"SupportCTO", c.SupportCTO);
        Key(L"WINPE", Flag(c.WINPE));
        if (kind_.withSupportSilent)
            Key(L"SupportSilent", Flag(c.SupportSilent));
        Key(L"TempInstallPath", c.TempInstallPath);
        Stage(L"BootCD", c.BootCDDisk, c.BootCDPath, c.BootCDCommand, c.BootCDFiles);
        Key(L"BootCDDevice", Flag(c.BootCDDevice));
        Stage(L"BootDiskette", c.BootDisketteDisk, c.BootDiskettePath, c.BootDisketteCommand, c.BootDisketteFiles);
        Stage(L"MakeDiskette", c.MakeDisketteDisk, c.MakeDiskettePath, c.MakeDisketteCommand, c.MakeDisketteFiles);
        Stage(L"PreInstall", c.PreInstallDisk, c.PreInstallPath, c.PreInstallCommand, c.PreInstallFiles);
        Stage(L"PostInstall", c.PostInstallDisk, c.PostInstallPath, c.PostInstallCommand, c.PostInstallFiles);
    }

    // Sections are named by the item's position, so unwritten items leave gaps in the numbering.
    void WriteItems(const CInstallObjectArray& items, int factoryFilter)
    {
        for (size_t n = 0; n < items.GetSize(); ++n) {
            const CInstallObject& item = items.GetAt(n);
            if (IsItemWritten(item, factoryFilter, kind_))
                WriteItem(static_cast<int>(n), item);
        }
    }

private:
    void Key(const std::wstring& key, const std::wstring& value) { file_.WriteFormat(L"%s=%s\r\n", key, value); }

    void SetOnly(const std::wstring& key, bool value)
    {
        if (value)
            Key(key, L"1");
    }

    // Writes four keys named from the stage, e.g. BootCD gives BootCDDisk, BootCDPath,
    // BootCDCommand and BootCDFiles, with the file list joined by JoinList.
    void Stage(const std::wstring& stage, const std::wstring& disk, const std::wstring& path,
               const std::wstring& command, const StringList& files)
    {
        Key(stage + L"Disk", disk);
        Key(stage + L"Path", path);
        Key(stage + L"Command", command);
        Key(stage + L"Files", JoinList(files));
    }

    void WriteItem(int n, const CInstallObject& item)
    {
        // Each header follows a blank line and carries the item's catalogue position n, not a
        // running count.
        file_.WriteFormat(L"\r\n[%d]\r\n", n);
        Key(L"Title", item.Title);
        Key(L"Version", item.Version);
        Key(L"PartNumber", item.PartNumber);
        // DescriptionFile, Dependencies and Exclusions are always written empty, and Factory is
        // always 1, whatever the item holds; only the diskette kind adds the description text
        // itself.
        Key(L"DescriptionFile", L"");
        if (kind_.withDescription)
            Key(L"Description", DescriptionValue(item.Description));
        Key(L"Dependencies", L"");
        Key(L"Exclusions", L"");
        Key(L"Models", JoinList(item.Models));
        Key(L"OS", Flag(item.OS));
        Key(L"Level", Format(L"%d", item.Level));
        Key(L"LevelName", item.LevelName);
        Key(L"Category", item.Category);
        Key(L"OSType", item.OSType);
        Key(L"Corvane", Flag(item.Corvane));
        Key(L"Factory", L"1");
        Key(L"Minimum", Flag(item.Minimum || kind_.everyItemMinimum));
        Key(L"Visible", Flag(item.Visible));
        Key(L"Reboot", RebootWord(item.Reboot));
        Key(L"Detect", DetectWord(item.Detect));
        Key(L"DetectCommand", item.DetectCommand);
        Key(L"AutoToolName", item.AutoToolName);
        Key(L"AutoToolVersion", item.AutoToolVersion);
        Key(L"AutoDisk", item.AutoDisk);
        Key(L"AutoPath", item.AutoPath);
        Key(L"AutoCommand", item.AutoCommand);
        Key(L"AutoFiles", JoinList(item.AutoFiles));
        Key(L"ManualDisk", item.ManualDisk);
        Key(L"ManualPath", item.ManualPath);
        Key(L"ManualCommand", ManualCommandValue(item));
        Key(L"Destination", item.Destination);
    }

    // Held by reference: the file and the kind must outlive the CatalogueCopy, as they do inside
    // WriteCatalogueCopy.
    GeneratedFile& file_;
    const CopyKind& kind_;
};

// Returns 1 once the copy is closed, and 0 only when the file cannot be opened, in which case
// nothing is written.
int WriteCatalogueCopy(const std::wstring& path, const CInstallObjectArray& system, const CInstallObjectArray& items,
                       int factoryFilter, const CopyKind& kind, GeneratedFile::Mode mode = GeneratedFile::Mode::Replace)
{
    GeneratedFile file;
    if (!file.Open(path, mode))
        return 0;
    CatalogueCopy copy(file, kind);
    copy.WriteSystem(system);
    copy.WriteItems(items, factoryFilter);
    // The check line must be the last thing written, since ReadCheckedCopy takes the final 17
    // characters as the line and checks everything before them against it.
    if (kind.withCheckLine)
        file.Write(CopyCheckLine(file.Checksum()));
    file.Close();
    return 1;
}

// The save-file dialog of CTO write mode; empty when the user cancels.
std::wstring AskCataloguePath()
{
    // The buffer starts with the suggested name and receives the chosen path, up to MAX_PATH
    // characters.
    wchar_t path[MAX_PATH] = L"INSTALL.INI";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    // Filter strings end in a double NUL: the literal's explicit \0 plus its own terminator.
    ofn.lpstrFilter = L"*.ini\0*.ini\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"ini";
    // OFN_OVERWRITEPROMPT asks before an existing file is replaced; OFN_NOCHANGEDIR leaves the
    // process's current directory as it was.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    return GetSaveFileNameW(&ofn) ? path : L"";
}

std::wstring TemporaryCopyPath(const StartRecord& start) { return start.m_strTempPath + L"INSTALL.INI"; }

} // namespace

// Returns 0 when the user cancels the save dialog in CTO write mode, otherwise the result of the
// write; the same catalogue supplies both the System section and the items.
int WriteDisketteCatalogue(const CInstallObjectArray& catalogue, int factoryFilter, bool& writeRequested)
{
    // The request is consumed by this write, whatever its outcome, so that a later diskette
    // preparation does not inherit it.
    bool ctoWriteMode = Modes().CTOMode && writeRequested;
    writeRequested = false;
    std::wstring path;
    if (ctoWriteMode) {
        path = AskCataloguePath();
        if (path.empty())
            return 0;
    } else {
        path = PreBootFolder(catalogue) + L"\\INSTALL.INI";
    }
    CopyKind kind;
    kind.withDescription = true;
    kind.everyItemMinimum = ctoWriteMode;
    return WriteCatalogueCopy(path, catalogue, catalogue, factoryFilter, kind);
}

int WriteWorkCatalogue(const StartRecord& start, const QueueRecord& queue, const CInstallObjectArray& catalogue,
                       int factoryFilter)
{
    // A run that loaded its continuation keeps the copy already on disk and reports success
    // without writing.
    if (queue.m_bContinuationLoaded)
        return 1;
    // A resumed run reads this copy back: it is replaced whole.
    CopyKind kind;
    kind.withCheckLine = true;
    // The System section comes from the catalogue, but the items come from the continuation
    // catalogue, so their sections are numbered by their position there.
    return WriteCatalogueCopy(TemporaryCopyPath(start), catalogue, queue.m_continuationCatalogue, factoryFilter, kind,
                              GeneratedFile::Mode::ReplaceWhole);
}

int WriteSilentCatalogue(const StartRecord& start, const CInstallObjectArray& catalogue, int factoryFilter)
{
    CopyKind kind;
    kind.withSupportSilent = true;
    // Under factory filter 0 every item is written regardless of its minimum mark; a nonzero
    // filter still applies the usual rule.
    kind.everyItemUnfiltered = true;
    kind.withCheckLine = true;
    return WriteCatalogueCopy(TemporaryCopyPath(start), catalogue, catalogue, factoryFilter, kind,
                              GeneratedFile::Mode::ReplaceWhole);
}
