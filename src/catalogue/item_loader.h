#pragma once
// Turns item sections into CInstallObjects: filters, every key with its check, descriptions,
// and at the end the index lists and the links by Dependencies and Exclusions.
#include "catalogue/install_object.h"
#include "catalogue/profile_reader.h"
#include "catalogue/value_readers.h"

#include <string>
#include <unordered_map>

// What sets the loaders apart in reading items.
struct ItemRules {
    bool destinationContains;      // the destination code only has to occur in the value (case-sensitive)
    bool modeFilters;              // CTO and CBCD modes filter by operating system and model
    bool partNumberFilter;         // ... and, in CTO mode, by part number
    bool readModels;
    bool modelsMustBeInModelId;
    bool readDescriptions;         // outside automatic mode
    bool osItemsByInstallVersion;  // OS items set OperatingSystemType and need InstallVersion above 1.06
    bool requireManualProgram;     // an item whose manual installer is missing is left out
    bool sortByTitle;
};

extern const ItemRules kMainItemRules;
extern const ItemRules kContinuationItemRules;
extern const ItemRules kAutoInstallItemRules;

// The CTO filters. A too-long value shows message 37 and makes the filter answer false; it does
// not end the load.
bool ItemMatchesOS(const ProfileReader& profile, const std::wstring& section);
bool ItemMatchesModel(const ProfileReader& profile, const std::wstring& section);
bool ItemMatchesPartNumber(const ProfileReader& profile, const std::wstring& section, const std::wstring& partNumber);

// Why a load left an item section out without a message.
enum class ItemSkip {
    Destination,         // the destination code is not among the item's
    OperatingSystem,     // CTO or CBCD mode: OSType does not name the running system
    Model,               // CTO mode: Models do not name the machine model
    PartNumber,          // CTO mode: no machine part number, or CTOPartNumber does not name it
    OSItemBeforeVersion, // an OS item under an InstallVersion of 1.06 or less
    ManualProgramMissing // ManualPath\ManualCommand does not exist
};
// Told of every section left out that way; none unless a checker wants to know.
using ItemSkipObserver = void (*)(const std::wstring& section, ItemSkip reason);
ItemSkipObserver& ItemSkipped();

class SectionReader;

class ItemLoader {
public:
    ItemLoader(const ProfileReader& profile, CInstallObjectArray& catalogue, bool automatic, const ItemRules& rules,
               CatalogueEncoding encoding);

    // Reads one item section into the catalogue, or leaves it out silently. False when a message
    // has ended the load.
    bool ReadSection(const std::wstring& section);
    // Orders the items when the rules say so.
    void Sort();
    // Builds the index lists and links the items; false when an exclusion names no section.
    bool Finish();

private:
    enum class Verdict { Take, Skip, Fail };
    static Verdict Skip(const std::wstring& section, ItemSkip reason);
    struct Links {
        std::wstring dependencies;
        std::wstring exclusions;
    };

    bool MatchesDestination(const std::wstring& destination) const;
    Verdict PassModeFilters(const SectionReader& r) const;
    Verdict ReadItem(const SectionReader& r, CInstallObject& item, Links& links);
    bool ReadModels(const SectionReader& r, CInstallObject& item) const;
    bool ReadDescription(const SectionReader& r, CInstallObject& item) const;
    bool ReadFlags(const SectionReader& r, CInstallObject& item) const;
    bool ReadInstallers(const SectionReader& r, CInstallObject& item) const;
    bool ManualProgramExists(const CInstallObject& item) const;
    // Text the profile handed through as ANSI characters of a UTF-8 catalogue.
    void Redecode(std::wstring& value) const;
    void LinkDependencies(const std::unordered_map<std::wstring, unsigned>& firstByName);
    bool LinkExclusions(const std::unordered_map<std::wstring, unsigned>& firstByName);

    const ProfileReader& profile_;
    CInstallObjectArray& catalogue_;
    bool automatic_;
    const ItemRules& rules_;
    CatalogueEncoding encoding_;
    std::unordered_map<const CInstallObject*, Links> links_;
};
