/*
 * Turns item sections into catalogue entries. ReadSection filters a section by its destination,
 * then by the operating-system, model and part-number filters that CBCD and CTO modes switch on,
 * reads its keys and adds it with its raw Dependencies and Exclusions text. Finish then builds the
 * index lists and resolves those names into indexes. An ItemRules value picks the checks a load
 * applies; an optional observer hears each skipped section. A skip keeps the load going, a failed
 * read ends it.
 */
#include "catalogue/item_loader.h"

#include "catalogue/catalogue_environment.h"
#include "catalogue/mode_flags.h"
#include "catalogue/section_reader.h"
#include "framework/files.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

//                                  contains modes  part#  models inIDs  descr  osVer  manual sort
const ItemRules kMainItemRules = {false, true, true, true, true, true, true, true, true};
// By the column heads above: continuation copies only test the destination, by containment; the
// auto-install load adds the OS and model filters and reads Models, without the ModelID check or
// the part-number filter.
const ItemRules kContinuationItemRules = {true, false, false, false, false, false, false, false, false};
const ItemRules kAutoInstallItemRules = {true, true, false, true, false, false, false, false, false};

namespace {

// Operating-system items reach the catalogue only from this InstallVersion on.
const double kFirstVersionWithOSItems = 1.06;

bool AnyEntryEquals(const std::wstring& value, const std::wstring& wanted, bool trimEntries)
{
    // Only the entries are trimmed, and only when asked; the first SameName match wins.
    for (const std::wstring& entry : SplitAtCommas(value)) {
        if (SameName(trimEntries ? TrimBlanks(entry) : entry, wanted))
            return true;
    }
    return false;
}

// An item's Models or CTOPartNumber, as the CTO filters read it: missing or empty admits
// everything, otherwise one comma-separated entry must be `wanted`.
bool CommaListAdmits(const ProfileReader& profile, const std::wstring& section, const wchar_t* key,
                     const std::wstring& wanted)
{
    std::wstring value;
    // Outside CTO mode, or when the key cannot be read, nothing is admitted; PassModeFilters only
    // asks in CTO mode.
    if (!Modes().CTOMode || !SectionReader(profile, section, SectionReader::Role::Filter).Text(key, value))
        return false;
    return value.empty() || AnyEntryEquals(value, TrimBlanks(wanted), false);
}

} // namespace

ItemSkipObserver& ItemSkipped()
{
    // Null by default, so skips go unheard unless a checker installs an observer.
    static ItemSkipObserver observer = nullptr;
    return observer;
}

ItemLoader::Verdict ItemLoader::Skip(const std::wstring& section, ItemSkip reason)
{
    if (ItemSkipped())
        ItemSkipped()(section, reason);
    // Returning Verdict::Skip lets each filter return Skip's result directly.
    return Verdict::Skip;
}

bool ItemMatchesOS(const ProfileReader& profile, const std::wstring& section)
{
    const ModeFlags& modes = Modes();
    std::wstring value;
    if (!(modes.CBCDMode || modes.CTOMode) ||
        !SectionReader(profile, section, SectionReader::Role::Filter).Text(L"OSType", value))
        return false;
    const std::wstring& osName = CatalogueEnv().currentOSName;
    // Matches when OSType is empty, contains the running system's name as a substring, or is the
    // keyword "Any OS".
    return value.empty() || value.find(osName) != std::wstring::npos || EqualsKeyword(value, L"Any OS");
}

bool ItemMatchesModel(const ProfileReader& profile, const std::wstring& section)
{
    return CommaListAdmits(profile, section, L"Models", CatalogueEnv().machineModel);
}

bool ItemMatchesPartNumber(const ProfileReader& profile, const std::wstring& section, const std::wstring& partNumber)
{
    return CommaListAdmits(profile, section, L"CTOPartNumber", partNumber);
}

ItemLoader::ItemLoader(const ProfileReader& profile, CInstallObjectArray& catalogue, bool automatic,
                       const ItemRules& rules, CatalogueEncoding encoding)
    : profile_(profile), catalogue_(catalogue), automatic_(automatic), rules_(rules), encoding_(encoding)
{
}

bool ItemLoader::ReadSection(const std::wstring& section)
{
    SectionReader r(profile_, section);
    // Destination is read raw before any other key, so a skipped section's other keys are never
    // validated; an over-long value is cleared and then admits the item everywhere.
    std::wstring destination = r.Raw(L"Destination");
    if (SectionReader::IsTooLong(destination))
        destination.clear();
    StripComment(destination);
    if (!MatchesDestination(destination)) {
        Skip(section, ItemSkip::Destination);
        return true;
    }
    Verdict verdict = PassModeFilters(r);
    if (verdict != Verdict::Take)
        return verdict == Verdict::Skip;
    auto item = std::make_unique<CInstallObject>();
    item->SectionName = section;
    item->Destination = destination;
    Links links;
    verdict = ReadItem(r, *item, links);
    if (verdict != Verdict::Take)
        return verdict == Verdict::Skip;
    // Keyed by the object's address, which stays the same when Sort reorders the owning pointers.
    links_[item.get()] = links;
    catalogue_.Add(std::move(item));
    return true;
}

bool ItemLoader::MatchesDestination(const std::wstring& destination) const
{
    const std::wstring& code = CatalogueEnv().destinationCode;
    if (destination.empty())
        return true;
    if (rules_.destinationContains)
        return destination.find(code) != std::wstring::npos;
    if (destination.find(L',') != std::wstring::npos)
        return AnyEntryEquals(destination, code, true);
    return SameName(destination, code);
}

ItemLoader::Verdict ItemLoader::PassModeFilters(const SectionReader& r) const
{
    const ModeFlags& modes = Modes();
    // Reduced rules, or a run in neither CBCD nor CTO mode, take every section that passed the
    // destination.
    if (!rules_.modeFilters || !(modes.CBCDMode || modes.CTOMode))
        return Verdict::Take;
    if (!ItemMatchesOS(profile_, r.Name()))
        return Skip(r.Name(), ItemSkip::OperatingSystem);
    // CBCD mode stops after the OS filter; only CTO mode goes on to models and part numbers.
    if (!modes.CTOMode)
        return Verdict::Take;
    if (!ItemMatchesModel(profile_, r.Name()))
        return Skip(r.Name(), ItemSkip::Model);
    if (!rules_.partNumberFilter)
        return Verdict::Take;
    const std::wstring& partNumber = CatalogueEnv().partNumber;
    std::wstring ctoPartNumber;
    // With no machine part number every item is skipped once this filter applies, before
    // CTOPartNumber is read.
    if (partNumber.empty())
        return Skip(r.Name(), ItemSkip::PartNumber);
    if (!r.Text(L"CTOPartNumber", ctoPartNumber))
        return Verdict::Fail;
    // An empty CTOPartNumber admits the item; otherwise one entry must equal the machine's part
    // number, e.g. "ABC" from version "ABC-12".
    return ctoPartNumber.empty() || ItemMatchesPartNumber(profile_, r.Name(), partNumber)
               ? Verdict::Take
               : Skip(r.Name(), ItemSkip::PartNumber);
}

ItemLoader::Verdict ItemLoader::ReadItem(const SectionReader& r, CInstallObject& item, Links& links)
{
    if ((rules_.readModels && !ReadModels(r, item)) || !r.Text(L"OSType", item.OSType) ||
        !r.Flag(L"OS", item.OS, BooleanFamily::SixWord, L"no"))
        return Verdict::Fail;
    if (item.OS && rules_.osItemsByInstallVersion) {
        // Set even when the item is then skipped; a later OS item overwrites it.
        catalogue_.OperatingSystemType = item.OSType;
        // wcstod gives 0 for an empty or non-numeric InstallVersion, so OS items are skipped then
        // too; "1.06" skips, "1.07" keeps.
        if (wcstod(catalogue_.InstallVersion.c_str(), nullptr) <= kFirstVersionWithOSItems)
            return Skip(r.Name(), ItemSkip::OSItemBeforeVersion);
    }
    if (!r.Text(L"Title", item.Title, KeyCheck::EmptyOrTooLong36))
        return Verdict::Fail;
    // The length check runs on the title as read, before re-decoding.
    Redecode(item.Title);
    bool read = r.Text(L"Version", item.Version) && r.Text(L"PartNumber", item.PartNumber) &&
                ReadDescription(r, item) && r.Text(L"Dependencies", links.dependencies) &&
                r.Text(L"Exclusions", links.exclusions) && r.Number(L"Level", item.Level) &&
                r.Text(L"LevelName", item.LevelName) && r.Text(L"Category", item.Category) && ReadFlags(r, item) &&
                ReadInstallers(r, item);
    if (!read)
        return Verdict::Fail;
    // Checked only after every key is read, so a broken key fails the load even when the program
    // is missing.
    if (rules_.requireManualProgram && !ManualProgramExists(item))
        return Skip(r.Name(), ItemSkip::ManualProgramMissing);
    // Items start selected only in automatic mode and only when marked Factory.
    item.Selected = automatic_ && item.Factory;
    item.MinimumSelected = item.Minimum;
    return Verdict::Take;
}

bool ItemLoader::ReadModels(const SectionReader& r, CInstallObject& item) const
{
    if (!r.List(L"Models", item.Models))
        return false;
    for (const std::wstring& model : item.Models) {
        // A reporter answering true lets the remaining models be checked.
        if (rules_.modelsMustBeInModelId && !ContainsName(catalogue_.ModelID, model) &&
            !r.FailNaming(IDS_CATALOGUE_MODEL_NOT_FOUND, L"Models", model))
            return false;
    }
    const std::wstring& productName = CatalogueEnv().identity.productName;
    // Applicable when the machine is unsupported, no models are named, or one is "?" or the
    // identity's product name (not machineModel); Models "A,?" applies anywhere.
    item.Applicable = !catalogue_.MachineSupported || item.Models.empty() ||
                      std::any_of(item.Models.begin(), item.Models.end(), [&](const std::wstring& model) {
                          return model == L"?" || SameName(model, productName);
                      });
    return true;
}

// The description comes from the description file when it can be opened, else from the
// DescriptionFile value itself, else from the Description value.
bool ItemLoader::ReadDescription(const SectionReader& r, CInstallObject& item) const
{
    // Automatic runs leave Description empty.
    if (!rules_.readDescriptions || automatic_)
        return true;
    std::wstring fileName;
    if (!r.Path(L"DescriptionFile", fileName))
        return false;
    if (!fileName.empty()) {
        std::wstring path = CatalogueFolder() + L"\\" + fileName;
        DescriptionRead read = ReadDescriptionFile(path, encoding_, item.Description);
        // A file that opens but cannot be read fails the load; one that cannot be opened leaves
        // its name as the description.
        if (read == DescriptionRead::CannotRead)
            return r.Fail(IDS_CATALOGUE_DESCRIPTION_UNREADABLE, L"DescriptionFile", path);
        if (read == DescriptionRead::CannotOpen)
            item.Description = fileName;
    }
    std::wstring description = r.Raw(L"Description");
    // The Description key is used only when the file gave nothing.
    if (item.Description.empty() && !description.empty()) {
        Redecode(description);
        item.Description = PercentLineBreaks(description);
    }
    return true;
}

bool ItemLoader::ReadFlags(const SectionReader& r, CInstallObject& item) const
{
    // The first failing key ends the chain; Corvane defaults to "no", Visible to "yes", Detect to
    // "static".
    return r.Flag(L"Corvane", item.Corvane, BooleanFamily::SixWord, L"no", KeyCheck::EmptyOrTooLong36) &&
           r.Flag(L"Factory", item.Factory, BooleanFamily::SixWord, L"", KeyCheck::EmptyOrTooLong36) &&
           r.Flag(L"Minimum", item.Minimum, BooleanFamily::SixWord, L"", KeyCheck::EmptyOrTooLong36) &&
           r.Flag(L"Visible", item.Visible, BooleanFamily::SixWord, L"yes", KeyCheck::EmptyOrTooLong36) &&
           r.Choice(L"Reboot", item.Reboot, ParseRebootMode, IDS_CATALOGUE_INVALID_REBOOT, KeyCheck::EmptyOrTooLong36) &&
           r.Choice(L"Detect", item.Detect, ParseDetectMode, IDS_CATALOGUE_INVALID_DETECT, KeyCheck::TooLong37,
                    L"static") &&
           r.Text(L"DetectCommand", item.DetectCommand);
}

bool ItemLoader::ReadInstallers(const SectionReader& r, CInstallObject& item) const
{
    if (!r.Text(L"AutoToolName", item.AutoToolName) || !r.Text(L"AutoToolVersion", item.AutoToolVersion) ||
        !r.Text(L"AutoDisk", item.AutoDisk) || !r.Path(L"AutoPath", item.AutoPath) ||
        !r.Text(L"AutoCommand", item.AutoCommand) || !r.PathList(L"AutoFiles", item.AutoFiles))
        return false;
    // ManualDisk falls back to "1".
    item.ManualDisk = r.Defaulted(L"ManualDisk", L"1");
    std::wstring manualCommand;
    if (!r.Path(L"ManualPath", item.ManualPath, KeyCheck::EmptyOrTooLong36) ||
        !r.Text(L"ManualCommand", manualCommand, KeyCheck::EmptyOrTooLong36))
        return false;
    Redecode(item.ManualPath);
    // Only the program part is re-decoded; the arguments keep their text as read.
    SplitManualCommand(manualCommand, item.ManualCommand, item.ManualArguments);
    Redecode(item.ManualCommand);
    return true;
}

bool ItemLoader::ManualProgramExists(const CInstallObject& item) const
{
    // Folder "D:\CD", ManualPath "APPS\X" and ManualCommand "SETUP.EXE" give
    // "D:\CD\APPS\X\SETUP.EXE".
    return PathExists(CatalogueFolder() + L"\\" + item.ManualPath + L"\\" + item.ManualCommand);
}

void ItemLoader::Redecode(std::wstring& value) const
{
    // Only a UTF-8 catalogue, whose values were read as ANSI, is re-decoded.
    if (encoding_ == EncodingUtf8)
        value = DecodeUtf8FromAnsi(value);
}

void ItemLoader::Sort()
{
    if (rules_.sortByTitle)
        catalogue_.SortByTitle();
}

bool ItemLoader::Finish()
{
    catalogue_.BuildIndexLists();
    std::unordered_map<std::wstring, unsigned> firstByName;
    for (unsigned i = 0; i < catalogue_.GetSize(); ++i)
        firstByName.emplace(FoldCase(catalogue_.GetAt(i).SectionName), i);
    LinkDependencies(firstByName);
    return LinkExclusions(firstByName);
}

// DependsOn stays ordered by the named items' Level; a name without a section is ignored.
void ItemLoader::LinkDependencies(const std::unordered_map<std::wstring, unsigned>& firstByName)
{
    for (unsigned i = 0; i < catalogue_.GetSize(); ++i) {
        CInstallObject& item = catalogue_.GetAt(i);
        for (const std::wstring& name : ListNames(links_[&item].dependencies)) {
            auto found = firstByName.find(FoldCase(name));
            if (found == firstByName.end())
                continue;
            unsigned dependency = found->second;
            int level = catalogue_.GetAt(dependency).Level;
            auto position = std::find_if(item.DependsOn.begin(), item.DependsOn.end(),
                                         [&](unsigned other) { return catalogue_.GetAt(other).Level > level; });
            item.DependsOn.insert(position, dependency);
            // RequiredBy gains an entry each time the item is named.
            catalogue_.GetAt(dependency).RequiredBy.push_back(i);
        }
    }
}

// Exclusions work both ways; a name without a section ends the load.
bool ItemLoader::LinkExclusions(const std::unordered_map<std::wstring, unsigned>& firstByName)
{
    auto addOnce = [](IndexList& list, unsigned index) {
        // Keeps each list free of duplicates when two items name each other.
        if (std::find(list.begin(), list.end(), index) == list.end())
            list.push_back(index);
    };
    for (unsigned i = 0; i < catalogue_.GetSize(); ++i) {
        CInstallObject& item = catalogue_.GetAt(i);
        for (const std::wstring& name : ListNames(links_[&item].exclusions)) {
            auto found = firstByName.find(FoldCase(name));
            if (found == firstByName.end()) {
                // A reporter answering true lets the remaining names be linked.
                if (!SectionReader(profile_, item.SectionName).FailNaming(IDS_CATALOGUE_TAG_NOT_FOUND, L"Exclusions", name))
                    return false;
                continue;
            }
            addOnce(item.ExcludedWith, found->second);
            // Recorded both ways: A excluding B also puts A in B's list.
            addOnce(catalogue_.GetAt(found->second).ExcludedWith, i);
        }
    }
    return true;
}
