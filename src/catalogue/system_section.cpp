/*
 * Reads the [SYSTEM] section into the catalogue for three loaders: the main load reads every group
 * of keys, a resumed run reads only three switches, and the silent system install reads the models
 * and a few switches. Each group chains its reads with &&, so the first read that returns false
 * skips every later key and the loader returns false. The main load also sets the process-wide
 * mode flags: CTOMode before anything else, because the machine check reads it, and the rest from
 * raw values only once every key has been read.
 */
#include "catalogue/system_section.h"

#include "catalogue/mode_flags.h"

#include <algorithm>

namespace {

// ModelName and ModelID, and what they say about this machine.
bool ReadModels(const SectionReader& r, CInstallObjectArray& c)
{
    std::wstring modelId;
    // Both keys are required, so an empty or too-long value is message 36; ModelName is stored as
    // read, while ModelID is kept as text until it is split.
    if (!r.Text(L"ModelName", c.ModelName, KeyCheck::EmptyOrTooLong36) ||
        !r.Text(L"ModelID", modelId, KeyCheck::EmptyOrTooLong36))
        return false;
    // SplitList turns "A1, B2" into "A1" and "B2", because blanks after a comma are skipped.
    c.ModelID = SplitList(modelId);
    // The unsplit text is kept in the shared environment beside the split list.
    CatalogueEnv().modelIdText = modelId;
    // This reads Modes().CTOMode, so in the main load it relies on ReadSystemSection having set
    // that flag first.
    DecideMachineSupported(c);
    return true;
}

bool ReadVersionAndModels(const SectionReader& r, CInstallObjectArray& c)
{
    // The defaults "1.000" and "1" apply to keys that get no check; Version may be empty but not
    // too long.
    return r.Text(L"InstallVersion", c.InstallVersion, KeyCheck::None, L"1.000") &&
           r.Text(L"InstallStart", c.InstallStart, KeyCheck::None, L"1") &&
           r.Text(L"Version", c.Version, KeyCheck::TooLong36) && ReadModels(r, c);
}

bool ReadInstallTypes(const SectionReader& r, CInstallObjectArray& c)
{
    // These four flags use the SixWord family, which rejects an empty value, unlike the Lenient
    // switches.
    return r.Flag(L"Production", c.Production, BooleanFamily::SixWord, L"no") &&
           r.Flag(L"AutoAppsInstall", c.AutoAppsInstall, BooleanFamily::SixWord, L"no") &&
           r.Flag(L"CustomSystemInstall", c.CustomSystemInstall, BooleanFamily::SixWord, L"no") &&
           r.Flag(L"OSReinstall", c.OSReinstall, BooleanFamily::SixWord, L"no") &&
           r.NumberInRange(L"Partitions", r.Defaulted(L"Partitions", L"2"), 0, 2, c.Partitions);
}

// SciFunctionSupported says whether the firmware functions exist: only "0" means they do not.
bool ReadSciFunction(const SectionReader& r, CInstallObjectArray& c)
{
    std::wstring value;
    if (!r.Text(L"SciFunctionSupported", value, KeyCheck::TooLong37, L"1"))
        return false;
    // When the reporter lets the load go on, the value is kept anyway: "yes" passes through, and
    // NoSciFunction becomes false because only the exact text "0" sets it.
    if (!ParseBoolean(value, BooleanFamily::Digit) && !r.Fail(IDS_CATALOGUE_INVALID_BOOLEAN, L"SciFunctionSupported"))
        return false;
    c.NoSciFunction = value == L"0";
    return true;
}

// The switches the two reduced loaders share with the main one.
bool ReadModeSwitches(const SectionReader& r, CInstallObjectArray& c)
{
    return r.Flag(L"SupportCBCD", c.SupportCBCD, BooleanFamily::Lenient, L"0") &&
           r.Flag(L"InstallFromDriveC", c.InstallFromDriveC, BooleanFamily::Lenient, L"1") &&
           r.Flag(L"SupportCTO", c.SupportCTO, BooleanFamily::Lenient, L"0");
}

bool ReadSwitches(const SectionReader& r, CInstallObjectArray& c)
{
    return ReadSciFunction(r, c) && r.Flag(L"Inventec", c.Inventec, BooleanFamily::Digit, L"0") &&
           r.Flag(L"Quanta", c.Quanta, BooleanFamily::Digit, L"0") &&
           r.Flag(L"Asus", c.Asus, BooleanFamily::Digit, L"0") &&
           r.Flag(L"WINPE", c.WINPE, BooleanFamily::Lenient, L"0") &&
           r.Flag(L"SupportCBCD", c.SupportCBCD, BooleanFamily::Lenient, L"0") &&
           r.Flag(L"SupportCTO", c.SupportCTO, BooleanFamily::Lenient, L"0") &&
           r.Flag(L"InstallFromDriveC", c.InstallFromDriveC, BooleanFamily::Lenient, L"1");
}

// A disk or folder a stage command needs: required while the command is set.
KeyCheck NeededBy(const std::wstring& command)
{
    // With BootCDCommand empty, BootCDDisk may be empty; with a command set, an empty disk is
    // message 36.
    return command.empty() ? KeyCheck::TooLong36 : KeyCheck::EmptyOrTooLong36;
}

bool ReadBootStages(const SectionReader& r, CInstallObjectArray& c)
{
    // BootCDCommand is read before BootCDDisk and BootCDPath because NeededBy looks at the value
    // just stored in c.BootCDCommand; BootDisketteCommand likewise comes before BootDisketteDisk.
    return r.Text(L"TempInstallPath", c.TempInstallPath, KeyCheck::EmptyOrTooLong36) &&
           r.Text(L"BootCDCommand", c.BootCDCommand) && r.Text(L"DisablePartition", c.DisablePartition) &&
           r.Text(L"BootCDDisk", c.BootCDDisk, NeededBy(c.BootCDCommand)) &&
           r.Path(L"BootCDPath", c.BootCDPath, NeededBy(c.BootCDCommand), true) &&
           r.PathList(L"BootCDFiles", c.BootCDFiles) &&
           r.Flag(L"BootCDDevice", c.BootCDDevice, BooleanFamily::SixWord, L"yes") &&
           r.Text(L"BootDisketteCommand", c.BootDisketteCommand) &&
           r.Text(L"BootDisketteDisk", c.BootDisketteDisk, NeededBy(c.BootDisketteCommand)) &&
           r.Path(L"BootDiskettePath", c.BootDiskettePath, KeyCheck::TooLong37, true) &&
           r.PathList(L"BootDisketteFiles", c.BootDisketteFiles);
}

// A stage whose disk, folder, command and files are all optional.
bool ReadStage(const SectionReader& r, const std::wstring& stage, std::wstring& disk, std::wstring& path,
               std::wstring& command, StringList& files)
{
    // The key names come from the stage prefix, so "PreInstall" reads PreInstallDisk,
    // PreInstallPath, PreInstallCommand and PreInstallFiles.
    return r.Text(stage + L"Disk", disk) && r.Path(stage + L"Path", path, KeyCheck::TooLong37, true) &&
           r.Text(stage + L"Command", command) && r.PathList(stage + L"Files", files);
}

bool ReadInstallStages(const SectionReader& r, CInstallObjectArray& c)
{
    return ReadStage(r, L"MakeDiskette", c.MakeDisketteDisk, c.MakeDiskettePath, c.MakeDisketteCommand,
                     c.MakeDisketteFiles) &&
           ReadStage(r, L"PreInstall", c.PreInstallDisk, c.PreInstallPath, c.PreInstallCommand, c.PreInstallFiles) &&
           ReadStage(r, L"PostInstall", c.PostInstallDisk, c.PostInstallPath, c.PostInstallCommand,
                     c.PostInstallFiles);
}

// The process-wide modes follow the raw values: exactly one digit, no comment allowed.
void SetRawModes(const SectionReader& r)
{
    // The raw values get no comment stripping, so "1 ; note" or "yes" leave a mode false even
    // where Flag accepted the value.
    ModeFlags& modes = Modes();
    modes.NoSciMode = r.Raw(L"SciFunctionSupported") == L"0";
    modes.InventecMode = r.Raw(L"Inventec") == L"1";
    modes.QuantaMode = r.Raw(L"Quanta") == L"1";
    modes.AsusMode = r.Raw(L"Asus") == L"1";
    modes.CBCDMode = r.Raw(L"SupportCBCD") == L"1";
    modes.DriveCMode = r.Raw(L"InstallFromDriveC", L"1") == L"1";
}

} // namespace

bool IsSystemSection(const std::wstring& name)
{
    // Case is folded only for A to Z, so "system" and "SYSTEM" both match.
    return EqualsKeyword(name, L"System");
}

bool ReadSystemSection(const SectionReader& r, CInstallObjectArray& c)
{
    // Set before ReadModels, which decides MachineSupported from this flag; only the raw text "1"
    // turns it on.
    Modes().CTOMode = r.Raw(L"SupportCTO") == L"1";
    if (!ReadVersionAndModels(r, c) || !ReadInstallTypes(r, c) || !ReadSwitches(r, c) || !ReadBootStages(r, c) ||
        !ReadInstallStages(r, c))
        return false;
    // The other modes change only after the whole section has been read without a stop.
    SetRawModes(r);
    return true;
}

bool ReadContinuationSystem(const SectionReader& r, CInstallObjectArray& c)
{
    // A resumed run takes only SupportCBCD, InstallFromDriveC and SupportCTO; no mode flag and no
    // model is read.
    return ReadModeSwitches(r, c);
}

bool ReadAutoInstallSystem(const SectionReader& r, CInstallObjectArray& c)
{
    return ReadModels(r, c) && ReadModeSwitches(r, c) &&
           r.Flag(L"AutoAppsInstall", c.AutoAppsInstall, BooleanFamily::SixWord, L"no") &&
           r.Flag(L"CustomSystemInstall", c.CustomSystemInstall, BooleanFamily::SixWord, L"no");
}

void DecideMachineSupported(CInstallObjectArray& c)
{
    CatalogueEnvironment& env = CatalogueEnv();
    // A "?" entry stands for any model and is matched exactly, not through ContainsName.
    bool anyModel = std::find(c.ModelID.begin(), c.ModelID.end(), L"?") != c.ModelID.end();
    // Outside CTO mode every machine is supported, whatever ModelID holds.
    if (!Modes().CTOMode || anyModel || ContainsName(c.ModelID, env.identity.productName)) {
        c.MachineSupported = true;
    } else if (ContainsName(c.ModelID, env.identity.baseboardProduct)) {
        c.MachineSupported = true;
        env.machineModel = env.identity.baseboardProduct;
    } else {
        c.MachineSupported = false;
    }
}
