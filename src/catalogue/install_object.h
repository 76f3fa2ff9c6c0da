#pragma once
// The catalogue in memory: one item per accepted item section, the [SYSTEM] settings and the
// index lists derived from the items. Outside the loaders items are referred to by index.
#include <memory>
#include <string>
#include <vector>

using StringList = std::vector<std::wstring>;
using IndexList = std::vector<unsigned>;

// Reboot values of an item.
enum RebootMode { RebootNo = 0, RebootYes = 1, RebootBefore = 2, RebootAfter = 3, RebootBoth = 4, RebootShutdown = 5 };
// Detect values of an item.
enum DetectMode { DetectModeNone = 0, DetectModeStatic = 1, DetectModeDynamic = 2 };

class CInstallObject {
public:
    virtual ~CInstallObject() = default;

    std::wstring SectionName;
    std::wstring Title;
    std::wstring Version;
    std::wstring PartNumber;
    std::wstring Description;
    IndexList DependsOn;       // ordered by the named items' Level
    IndexList ExcludedWith;
    StringList Models;
    int Level = 0;
    std::wstring LevelName;
    std::wstring Category;
    bool OS = false;
    std::wstring OSType;
    bool Corvane = false;
    bool Factory = false;
    bool Minimum = false;
    bool Visible = false;
    int Reboot = RebootNo;
    int Detect = DetectModeNone;
    std::wstring DetectCommand;
    std::wstring AutoToolName;
    std::wstring AutoToolVersion;
    std::wstring AutoDisk;
    std::wstring AutoPath;
    std::wstring AutoCommand;
    StringList AutoFiles;
    std::wstring ManualDisk;
    std::wstring ManualPath;
    std::wstring ManualCommand;
    std::wstring Destination;
    std::wstring CTOPartNumber;
    std::wstring ManualArguments;
    bool Selected = false;
    bool MinimumSelected = false;
    IndexList RequiredBy;
    bool Applicable = false;
};

// Which index list the item-choice page shows.
enum class ListKind { Auto, Manual, Visible };

class CInstallObjectArray {
public:
    CInstallObjectArray() = default;
    CInstallObjectArray(const CInstallObjectArray&) = delete;
    CInstallObjectArray& operator=(const CInstallObjectArray&) = delete;
    CInstallObjectArray(CInstallObjectArray&&) = default;
    CInstallObjectArray& operator=(CInstallObjectArray&&) = default;
    virtual ~CInstallObjectArray() = default;

    size_t GetSize() const { return items_.size(); }
    // An index outside the array is a programming error: throws std::out_of_range.
    CInstallObject& GetAt(size_t index) { return *items_.at(index); }
    const CInstallObject& GetAt(size_t index) const { return *items_.at(index); }
    void Add(std::unique_ptr<CInstallObject> item) { items_.push_back(std::move(item)); }
    // Drops every item and resets every setting, as a fresh load expects.
    void Clear();
    // Orders the items by Title, comparing UTF-16 code units; equal titles keep their order.
    void SortByTitle();
    // Builds AutoList, ManualList and VisibleList over the items as they stand, and shows VisibleList.
    void BuildIndexLists();

    // [SYSTEM] settings, in the catalogue's reading order.
    std::wstring InstallVersion;
    std::wstring InstallStart;
    std::wstring Version;
    std::wstring ModelName;
    StringList ModelID;
    bool Production = false;
    bool AutoAppsInstall = false;
    bool CustomSystemInstall = false;
    bool OSReinstall = false;
    int Partitions = 0;
    bool NoSciFunction = false;
    bool Inventec = false;
    bool Quanta = false;
    bool Asus = false;
    bool WINPE = false;
    bool SupportCBCD = false;
    bool SupportCTO = false;
    bool SupportSilent = false;
    bool InstallFromDriveC = false;
    std::wstring TempInstallPath;
    std::wstring BootCDDisk;
    std::wstring BootCDPath;
    std::wstring BootCDCommand;
    std::wstring DisablePartition;
    StringList BootCDFiles;
    bool BootCDDevice = false;
    std::wstring BootDisketteDisk;
    std::wstring BootDiskettePath;
    std::wstring BootDisketteCommand;
    StringList BootDisketteFiles;
    std::wstring MakeDisketteDisk;
    std::wstring MakeDiskettePath;
    std::wstring MakeDisketteCommand;
    StringList MakeDisketteFiles;
    std::wstring PreInstallDisk;
    std::wstring PreInstallPath;
    std::wstring PreInstallCommand;
    StringList PreInstallFiles;
    std::wstring PostInstallDisk;
    std::wstring PostInstallPath;
    std::wstring PostInstallCommand;
    StringList PostInstallFiles;

    bool MachineSupported = false;
    // Index lists hold item indexes in ascending order (no count element).
    IndexList AutoList;     // visible, applicable, not the OS, with an AutoCommand
    IndexList ManualList;   // visible, applicable, not the OS, with a ManualCommand
    IndexList VisibleList;  // visible, not the OS
    ListKind CurrentList = ListKind::Visible;
    std::wstring OperatingSystemType;  // OSType of the last item that is the OS itself

    // The list CurrentList names.
    const IndexList& Current() const;

private:
    std::vector<std::unique_ptr<CInstallObject>> items_;
};
