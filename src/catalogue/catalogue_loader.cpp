/*
 * Runs the main, pre-read, continuation and auto-install catalogue loads over a ProfileReader.
 * Each checks the file and its section names, then walks the sections in file order, giving the
 * system section to a load-specific reader and every other to an ItemLoader set up by that load's
 * ItemRules. ItemLoader::Finish builds the index lists and links only once every section is in.
 * The main load first queries the machine identity and leaves it in CatalogueEnv(), where the item
 * filters read it.
 */
#include "catalogue/catalogue_loader.h"

#include "catalogue/catalogue_environment.h"
#include "catalogue/item_loader.h"
#include "catalogue/mode_flags.h"
#include "catalogue/profile_reader.h"
#include "catalogue/section_reader.h"
#include "catalogue/system_section.h"
#include "framework/files.h"
#include "framework/prompt.h"
#include "framework/overrides.h"

#include <windows.h>

#include <algorithm>

namespace {

// The continuation copy keeps this name whatever the program is called.
const wchar_t kContinuationCatalogue[] = L"INSTALL.INI";

using SystemReader = bool (*)(const SectionReader&, CInstallObjectArray&);

// No name at all, or more than the platform's buffer holds (the count it reports then), is a
// broken file; nothing can be read past it.
bool ReadableSectionNames(const ProfileReader& profile)
{
    size_t length = profile.SectionNamesLength();
    if (length == 0 || length == ProfileReader::kBufferSize - 2) {
        CatalogueMessage(TextLocation{1, 1}, IDS_CATALOGUE_SECTION_NAMES_BROKEN, CatalogueFileName());
        return false;
    }
    return true;
}

bool CatalogueFound(const std::wstring& path)
{
    if (FileExists(path))
        return true;
    // The message names the full path tried and the program name.
    CatalogueMessage(TextLocation(), IDS_CATALOGUE_NOT_FOUND, path, CatalogueEnv().exeName);
    return false;
}

// The file must exist and its section names must be readable.
bool OpenCatalogue(const std::wstring& path, ProfileReader& profile)
{
    if (!CatalogueFound(path))
        return false;
    profile.Load(path);
    return ReadableSectionNames(profile);
}

void RecordMachine(const MachineIdentity& identity)
{
    CatalogueEnvironment& env = CatalogueEnv();
    // machineModel starts as the product name, and the version tag is refined with the OEM tag as
    // the region character.
    env.identity = identity;
    env.partNumber = MachinePartNumber(identity.version);
    env.machineModel = identity.productName;
    env.destinationCode = ApplyRegionRule(identity.versionTag, identity.oemTag);
}

// Walks the sections in file order: the system section by `readSystem`, every other as an item.
bool ReadSections(const ProfileReader& profile, CInstallObjectArray& catalogue, SystemReader readSystem,
                  ItemLoader& items)
{
    for (const std::wstring& name : profile.SectionNames()) {
        // A false from either reader ends the walk, so later sections are never read and Finish is
        // never reached.
        bool read = IsSystemSection(name) ? readSystem(SectionReader(profile, name), catalogue) : items.ReadSection(name);
        if (!read)
            return false;
    }
    return true;
}

// The reduced loaders need a system section somewhere, not necessarily first.
bool ReadReduced(const std::wstring& path, CInstallObjectArray& catalogue, bool automatic, SystemReader readSystem,
                 const ItemRules& rules)
{
    ProfileReader profile;
    if (!OpenCatalogue(path, profile))
        return false;
    const StringList& names = profile.SectionNames();
    // Only a reporter answering true lets a reduced load go on without any system section.
    if (std::none_of(names.begin(), names.end(), IsSystemSection) &&
        !CatalogueMessage(TextLocation{1, 1}, IDS_CATALOGUE_SECTION_NOT_FOUND, CatalogueFileName(),
                          std::wstring(L"System")))
        return false;
    // Reduced loads read items as ANSI, so Redecode never changes them, and they never sort,
    // keeping file order.
    ItemLoader items(profile, catalogue, automatic, rules, EncodingAnsi);
    return ReadSections(profile, catalogue, readSystem, items) && items.Finish();
}

bool IdentifyMachine()
{
    MachineIdentity identity;
    bool identified = Overrides().queryMachineIdentity(identity);
    // The query's own words, in a plain box: a failing management interface ends the load.
    if (!identity.failure.empty())
        Prompt(identity.failure, MB_OK);
    if (!identified)
        return false;
    RecordMachine(identity);
    return true;
}

// The main load once the file is open and its section names readable.
bool ReadMainSections(const ProfileReader& profile, CInstallObjectArray& catalogue, bool automatic)
{
    const std::wstring& path = CatalogueEnv().catalogPath;
    // The main load, unlike the reduced ones, wants a system section first; the message points at
    // whichever section stands first.
    if (!IsSystemSection(profile.SectionNames().front()) &&
        !CatalogueMessage(profile.SectionLocation(profile.FindSection(profile.SectionNames().front())),
                          IDS_CATALOGUE_SYSTEM_NOT_FIRST))
        return false;
    // The detected encoding decides whether item text is re-decoded from UTF-8.
    ItemLoader items(profile, catalogue, automatic, kMainItemRules, DetectEncoding(path));
    if (!ReadSections(profile, catalogue, ReadSystemSection, items))
        return false;
    // Sorting before Finish makes the index lists and the links use the sorted positions.
    items.Sort();
    // CustomSystemInstall without MakeDisketteCommand is reported against the System section.
    if (catalogue.CustomSystemInstall && catalogue.MakeDisketteCommand.empty() &&
        !SectionReader(profile, L"System").Fail(IDS_CATALOGUE_NO_MAKE_DISKETTE_COMMAND, L"MakeDisketteCommand"))
        return false;
    return items.Finish();
}

} // namespace

bool ReadCatalogue(CInstallObjectArray& catalogue, bool automatic)
{
    ProfileReader profile;
    // The identity is asked before the file is opened, so a failing query ends the load even when
    // the catalogue is missing.
    return IdentifyMachine() && OpenCatalogue(CatalogueEnv().catalogPath, profile) &&
           ReadMainSections(profile, catalogue, automatic);
}

bool ReadCatalogue(const ProfileReader& profile, CInstallObjectArray& catalogue, bool automatic)
{
    // The profile already holds the file; only its existence and section names are checked again.
    return IdentifyMachine() && CatalogueFound(CatalogueEnv().catalogPath) && ReadableSectionNames(profile) &&
           ReadMainSections(profile, catalogue, automatic);
}

bool ReadSystemPreset(CInstallObjectArray& catalogue)
{
    ProfileReader profile;
    profile.Load(CatalogueEnv().catalogPath);
    return ReadSystemPreset(profile, catalogue);
}

bool ReadSystemPreset(const ProfileReader& profile, CInstallObjectArray& catalogue)
{
    if (!ReadableSectionNames(profile))
        return false;
    const StringList& names = profile.SectionNames();
    // The first system section in file order is used; without one, settings and modes stay as they
    // were and the pre-read succeeds.
    auto system = std::find_if(names.begin(), names.end(), IsSystemSection);
    if (system == names.end())
        return true;
    SectionReader r(profile, *system);
    ModeFlags& modes = Modes();
    // Each flag defaults to "0"; a failing read returns at once, leaving flags already read set
    // and the modes not yet reached unchanged.
    if (!r.Flag(L"WINPE", catalogue.WINPE, BooleanFamily::Lenient, L"0") ||
        !r.Flag(L"InstallFromDriveC", catalogue.InstallFromDriveC, BooleanFamily::Lenient, L"0"))
        return false;
    modes.DriveCMode = catalogue.InstallFromDriveC;
    if (!r.Flag(L"SupportSilent", catalogue.SupportSilent, BooleanFamily::Lenient, L"0"))
        return false;
    modes.SilentMode = catalogue.SupportSilent;
    return true;
}

bool ReadContinuationCatalogue(CInstallObjectArray& catalogue, bool automatic)
{
    // tempPath already ends with its backslash; the continuation rules test only the destination,
    // by containment.
    return ReadReduced(CatalogueEnv().tempPath + kContinuationCatalogue, catalogue, automatic, ReadContinuationSystem,
                       kContinuationItemRules);
}

bool ReadAutoInstallCatalogue(CInstallObjectArray& catalogue, bool automatic)
{
    // The same file as the main load, without the identity query, the first-section rule or
    // sorting.
    return ReadReduced(CatalogueEnv().catalogPath, catalogue, automatic, ReadAutoInstallSystem,
                       kAutoInstallItemRules);
}
