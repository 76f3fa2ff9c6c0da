/*
 * Checks an install catalogue as start-up would read it on a given machine, without touching that
 * machine. CheckCatalogue loads the profile, runs the linter, then runs the program's own loaders
 * inside a CheckScope, which swaps the process-wide overrides so that message boxes are captured
 * and answered with OK, the machine identity comes from the options, file attributes are cached
 * and skipped sections are recorded; the destructor puts them back. PrepareMachine and
 * PrepareStart must run before the loaders read the catalogue. Loader diagnostics become sorted
 * problems; then each section is reported with why it is or is not offered, the selection is
 * applied, the applicability rule is run, and an install plan is built with its steps, restarts,
 * continuation texts and end-of-run restart mode.
 */
#include "catcheck/catalogue_check.h"

#include "engine/continuation.h"
#include "catalogue/catalogue_diagnostic.h"
#include "catalogue/catalogue_environment.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/item_loader.h"
#include "catalogue/mode_flags.h"
#include "catalogue/profile_reader.h"
#include "catalogue/system_section.h"
#include "catalogue/value_readers.h"
#include "engine/install_queue.h"
#include "engine/no_detect_list.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/overrides.h"
#include "framework/string_table.h"
#include "platform/os_version.h"
#include "records/applicability.h"
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/restart_plan.h"
#include "records/start_record.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <map>

namespace {

// The texts the applicability rule shows; the catalogue loaders report theirs as diagnostics.
const unsigned kApplicabilityMessages[] = {
    IDS_MACHINE_NOT_SUPPORTED, IDS_MACHINE_BUILDER_ONLY, IDS_MACHINE_NOT_SUPPORTED_CTO_CBCD,
    IDS_MACHINE_NOT_SUPPORTED_DRIVE_C,
};

// Matches `text` against a printf format made of literal text, %s and %d.
bool MatchFormat(const std::wstring& format, size_t f, const std::wstring& text, size_t t)
{
    // Literal characters must match one for one; only %s and %d count as conversions, so "100%"
    // matches only the text "100%".
    while (f < format.size()) {
        bool conversion = format[f] == L'%' && f + 1 < format.size() && (format[f + 1] == L's' || format[f + 1] == L'd');
        if (!conversion) {
            if (t >= text.size() || text[t] != format[f])
                return false;
            ++f;
            ++t;
            continue;
        }
        // A conversion tries every length of text, from empty up to the rest of the string, and
        // recursively matches the remaining format; "%s is bad" against "X1 is bad" succeeds once
        // the conversion takes "X1". %d is not limited to digits.
        for (size_t end = t; end <= text.size(); ++end) {
            if (MatchFormat(format, f + 2, text, end))
                return true;
        }
        return false;
    }
    // The whole text must be used up, so a text that merely starts with the format does not match.
    return t == text.size();
}

// Null outside a check, so CaptureMessageBox records only while a CheckScope is active.
std::vector<ShownMessage>*& Captured()
{
    static std::vector<ShownMessage>* captured = nullptr;
    return captured;
}

// Always answers IDOK, so code that asks goes on as if the user agreed. The loop does not stop at
// a match, so when several applicability texts match, the last one in the table gives the id.
int CaptureMessageBox(const std::wstring& text, const std::wstring&, UINT type)
{
    if (Captured()) {
        ShownMessage message;
        message.text = text;
        message.type = type;
        for (unsigned id : kApplicabilityMessages) {
            if (MatchFormat(ResourceString(id), 0, text, 0))
                message.id = id;
        }
        Captured()->push_back(message);
    }
    return IDOK;
}

// Set only by CheckScope; CollectDiagnostic dereferences it without a test, so it must run inside
// a scope.
std::vector<CatalogueDiagnostic>*& Diagnostics()
{
    static std::vector<CatalogueDiagnostic>* diagnostics = nullptr;
    return diagnostics;
}

// A key is reported once: the pre-read and the main load read some keys twice, and a value that
// failed one check may fail the next. The same message about another name of a list is new.
bool Repeats(const CatalogueDiagnostic& earlier, const CatalogueDiagnostic& later)
{
    // Same place means same line and column.
    bool samePlace = earlier.location.line == later.location.line && earlier.location.column == later.location.column;
    // If either diagnostic has no key, only the same message at the same place repeats.
    if (earlier.key.empty() || later.key.empty())
        return earlier.id == later.id && samePlace;
    // For the same key, a different message is a repeat, so one key is reported once; the same
    // message at another place, such as another name in a list value, is new.
    return SameName(earlier.section, later.section) && SameName(earlier.key, later.key) &&
           (earlier.id != later.id || samePlace);
}

// The load goes on after every diagnostic, so one check finds them all.
bool CollectDiagnostic(const CatalogueDiagnostic& diagnostic)
{
    std::vector<CatalogueDiagnostic>& list = *Diagnostics();
    if (std::none_of(list.begin(), list.end(), [&](const CatalogueDiagnostic& d) { return Repeats(d, diagnostic); }))
        list.push_back(diagnostic);
    // Returning true lets the load go on past each diagnostic.
    return true;
}

// Filled by PrepareMachine and handed to the loaders through SuppliedMachineIdentity.
MachineIdentity& CheckedMachine()
{
    static MachineIdentity identity;
    return identity;
}

// Always succeeds, with a copy of the prepared identity.
bool SuppliedMachineIdentity(MachineIdentity& identity)
{
    identity = CheckedMachine();
    return true;
}

std::map<std::wstring, ItemSkip>& SkippedSections()
{
    static std::map<std::wstring, ItemSkip> skipped;
    return skipped;
}

void RecordSkip(const std::wstring& section, ItemSkip reason)
{
    // Keyed by folded name; emplace keeps the first reason reported for a section.
    SkippedSections().emplace(FoldCase(section), reason);
}

std::map<std::wstring, DWORD>& RememberedAttributes()
{
    static std::map<std::wstring, DWORD> remembered;
    return remembered;
}

// The linter and the load ask about the same installers; the CD does not change during a check.
DWORD RememberedFileAttributes(const std::wstring& path)
{
    auto known = RememberedAttributes().find(path);
    if (known == RememberedAttributes().end())
        known = RememberedAttributes().emplace(path, RealOverrides().getFileAttributes(path)).first;
    return known->second;
}

// Swaps in the captured message boxes, the supplied machine, the remembered file attributes and
// the skip observer, and puts the program's state back when the check ends.
class CheckScope {
public:
    // The members save the current state before the body overwrites it. Modes are reset so that
    // one check's modes do not carry into the next; the environment is saved here and filled by
    // PrepareStart.
    CheckScope(std::vector<ShownMessage>& messages, std::vector<CatalogueDiagnostic>& diagnostics)
        : overrides_(Overrides()), modes_(Modes()), environment_(CatalogueEnv()), observer_(ItemSkipped()),
          reporter_(CatalogueDiagnostics())
    {
        Overrides().messageBox = CaptureMessageBox;
        Overrides().queryMachineIdentity = SuppliedMachineIdentity;
        Overrides().getFileAttributes = RememberedFileAttributes;
        RememberedAttributes().clear();
        Captured() = &messages;
        Diagnostics() = &diagnostics;
        CatalogueDiagnostics() = CollectDiagnostic;
        SkippedSections().clear();
        ItemSkipped() = RecordSkip;
        Modes() = ModeFlags();
    }
    ~CheckScope()
    {
        Overrides() = overrides_;
        Modes() = modes_;
        CatalogueEnv() = environment_;
        ItemSkipped() = observer_;
        CatalogueDiagnostics() = reporter_;
        Captured() = nullptr;
        Diagnostics() = nullptr;
        LoadNoDetectListFrom(L"");
        RememberedAttributes().clear();
    }
    // A copy would restore the saved state twice.
    CheckScope(const CheckScope&) = delete;
    CheckScope& operator=(const CheckScope&) = delete;

private:
    SystemOverrides overrides_;
    ModeFlags modes_;
    CatalogueEnvironment environment_;
    ItemSkipObserver observer_;
    CatalogueReporter reporter_;
};

std::wstring FullPath(const std::wstring& path)
{
    wchar_t buffer[MAX_PATH * 4];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, buffer, nullptr);
    // When the call fails (0) or needs a larger buffer (length of at least the buffer size), the
    // path is returned unchanged.
    return length && length < MAX_PATH * 4 ? std::wstring(buffer, length) : path;
}

std::wstring FolderOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    // "D:\\CD\\INSTALL.INI" gives "D:\\CD"; a bare name gives ".".
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring BaseNameOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // The dot is searched for in the file name only, so "D:\\CD.1\\INSTALL.INI" gives "INSTALL".
    size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring TempFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // GetTempPathW returns 0 on failure, which gives an empty path.
    return length ? std::wstring(buffer, length) : std::wstring();
}

// A value as the loaders see it after comment stripping, for the reasons we print.
std::wstring StrippedValue(const ProfileReader& profile, const std::wstring& section, const wchar_t* key)
{
    std::wstring value = profile.GetString(section, key, L"");
    StripComment(value);
    return value;
}

// Each reason names both the catalogue value and the environment value that the loader compared; a
// missing part number gets its own text, because there is nothing to compare against.
std::wstring SkipReason(ItemSkip reason, const ProfileReader& profile, const std::wstring& section)
{
    const CatalogueEnvironment& env = CatalogueEnv();
    switch (reason) {
    case ItemSkip::Destination:
        return L"destination: the item is for \"" + StrippedValue(profile, section, L"Destination") +
               L"\", this machine's destination code is \"" + env.destinationCode + L"\"";
    case ItemSkip::OperatingSystem:
        return L"OSType \"" + StrippedValue(profile, section, L"OSType") + L"\" does not name the running system \"" +
               env.currentOSName + L"\"";
    case ItemSkip::Model:
        return L"CTO model filter: Models \"" + StrippedValue(profile, section, L"Models") +
               L"\" do not name the machine model \"" + env.machineModel + L"\"";
    case ItemSkip::PartNumber:
        if (env.partNumber.empty())
            return L"CTO part-number filter: the machine has no part number (its product version has no \"-\")";
        return L"CTO part-number filter: CTOPartNumber \"" + StrippedValue(profile, section, L"CTOPartNumber") +
               L"\" does not name the machine's part number \"" + env.partNumber + L"\"";
    case ItemSkip::OSItemBeforeVersion:
        return L"operating-system item under InstallVersion 1.06 or less";
    case ItemSkip::ManualProgramMissing:
        return L"missing manual installer: " + CatalogueFolder() + L"\\" + StrippedValue(profile, section, L"ManualPath") +
               L"\\ (ManualCommand \"" + StrippedValue(profile, section, L"ManualCommand") + L"\") does not exist";
    }
    // A reason the switch does not name gives an empty text.
    return std::wstring();
}

std::wstring Join(const std::vector<std::wstring>& parts, const wchar_t* separator)
{
    std::wstring joined;
    for (const std::wstring& part : parts)
        joined += (joined.empty() ? L"" : separator) + part;
    return joined;
}

std::vector<std::wstring> SectionNames(const CInstallObjectArray& catalogue, const IndexList& indexes)
{
    std::vector<std::wstring> names;
    for (unsigned index : indexes)
        names.push_back(catalogue.GetAt(index).SectionName);
    return names;
}

bool Contains(const IndexList& list, unsigned index)
{
    return std::find(list.begin(), list.end(), index) != list.end();
}

// Why the automatic applications install would not offer a loaded item.
std::vector<std::wstring> WhyNotOffered(const CInstallObject& item, int startLevel)
{
    // Every failing condition is listed, so one item may have several reasons; an empty list means
    // the item is offered.
    std::vector<std::wstring> reasons;
    if (item.OS)
        reasons.push_back(L"the operating system itself (OS=yes)");
    if (!item.Visible)
        reasons.push_back(L"hidden (Visible=no)");
    if (!item.Applicable)
        reasons.push_back(L"not Applicable for this model: Models \"" + Join(item.Models, L",") +
                          L"\" do not name \"" + CatalogueEnv().identity.productName + L"\"");
    if (item.AutoCommand.empty())
        reasons.push_back(L"no AutoCommand (manual install only)");
    if (item.Level < startLevel)
        reasons.push_back(L"Level " + std::to_wstring(item.Level) + L" below InstallStart " + std::to_wstring(startLevel));
    if (IsInNoDetectList(item.Title))
        reasons.push_back(L"its title is in the no-detection list");
    return reasons;
}

// Items by folded section name; the first of a name wins, as in the loader's links.
using ItemIndex = std::map<std::wstring, unsigned>;

ItemIndex IndexItems(const CInstallObjectArray& catalogue)
{
    ItemIndex index;
    for (unsigned i = 0; i < catalogue.GetSize(); ++i)
        index.emplace(FoldCase(catalogue.GetAt(i).SectionName), i);
    return index;
}

int FindItem(const ItemIndex& items, const std::wstring& section)
{
    auto found = items.find(FoldCase(section));
    // Returns -1 when the name is not loaded.
    return found == items.end() ? -1 : static_cast<int>(found->second);
}

void FillLoadedItem(const CInstallObjectArray& catalogue, const ItemIndex& items, const ProfileReader& profile,
                    unsigned index, int startLevel, ItemReport& report)
{
    const CInstallObject& item = catalogue.GetAt(index);
    report.loaded = true;
    report.index = static_cast<int>(index);
    report.title = item.Title;
    report.level = item.Level;
    report.listed = Contains(catalogue.ManualList, index);
    report.whyNot = WhyNotOffered(item, startLevel);
    // Offered exactly when no reason was found.
    report.offered = report.whyNot.empty();
    report.checkedAtStart = item.Selected;
    report.defaultConfiguration = item.Factory;
    report.minimumConfiguration = item.Minimum;
    report.dependsOn = SectionNames(catalogue, item.DependsOn);
    report.requiredBy = SectionNames(catalogue, item.RequiredBy);
    report.excludedWith = SectionNames(catalogue, item.ExcludedWith);
    // Names in the Dependencies value that match no loaded item are listed as ignored; empty names
    // are skipped.
    for (const std::wstring& name : ListNames(StrippedValue(profile, item.SectionName, L"Dependencies")))
        if (!name.empty() && FindItem(items, name) < 0)
            report.ignoredDependencies.push_back(name);
}

// The checks a user makes in the wizard: the named items and, as the item list does, every
// dependency that can be installed automatically, with its own dependencies.
void SelectWithDependencies(CInstallObjectArray& catalogue, unsigned index)
{
    CInstallObject& item = catalogue.GetAt(index);
    // Selected doubles as the visited mark, so a dependency cycle ends here.
    if (item.Selected)
        return;
    item.Selected = true;
    // A dependency without an AutoCommand is not checked, and neither are its own dependencies
    // through it.
    for (unsigned dependency : item.DependsOn)
        if (!catalogue.GetAt(dependency).AutoCommand.empty())
            SelectWithDependencies(catalogue, dependency);
}

bool ApplySelection(CInstallObjectArray& catalogue, const std::vector<std::wstring>& select, std::wstring& error)
{
    // With no names, only the Factory items are selected; with names, every item is cleared first,
    // so only the named items and their dependencies remain.
    for (unsigned i = 0; i < catalogue.GetSize(); ++i)
        catalogue.GetAt(i).Selected = select.empty() && catalogue.GetAt(i).Factory;
    const ItemIndex items = IndexItems(catalogue);
    for (const std::wstring& name : select) {
        int index = FindItem(items, name);
        // Stops at the first unknown name; the names before it stay selected.
        if (index < 0) {
            error = L"--select: \"" + name + L"\" is not an item the catalogue loads on this machine";
            return false;
        }
        SelectWithDependencies(catalogue, static_cast<unsigned>(index));
    }
    return true;
}

std::optional<StageCommand> Stage(const std::wstring& cdRoot, const std::wstring& disk, const std::wstring& path,
                                  const std::wstring& command)
{
    // No command means no stage; otherwise the path is taken below the CD root.
    if (command.empty())
        return std::nullopt;
    return StageCommand{disk, cdRoot + L"\\" + path, command};
}

// The continuation file's text for each position of one queue. The queue part is the same for
// every position, so it is made once by the program's own writer and the position put after it.
class ContinuationTexts {
public:
    // The queue text for position 0, minus the length of the text for an empty queue at position
    // 0, leaves the queue part; if the empty-queue text is k characters long, its last k
    // characters are cut.
    explicit ContinuationTexts(const IndexList& queue)
        : queuePart_(ContinueFileText(queue, 0))
    {
        queuePart_.resize(queuePart_.size() - ContinueFileText(IndexList(), 0).size());
    }
    // Appends the position part that an empty queue at `position` would have.
    std::wstring At(int position) const { return queuePart_ + ContinueFileText(IndexList(), position); }

private:
    std::wstring queuePart_;
};

PlanStep PlanItem(const CInstallObjectArray& catalogue, const std::wstring& cdRoot, const IndexList& queue,
                  const ContinuationTexts& continuation, size_t p)
{
    const CInstallObject& item = catalogue.GetAt(queue[p]);
    PlanStep step;
    step.position = static_cast<int>(p);
    step.index = static_cast<int>(queue[p]);
    step.section = item.SectionName;
    step.title = item.Title;
    step.level = item.Level;
    step.disk = item.AutoDisk;
    // The item's disk is a folder named DISK.<AutoDisk> in the CD root.
    step.diskPresent = FolderExists(cdRoot + L"\\DISK." + item.AutoDisk);
    step.folder = cdRoot + L"\\" + item.AutoPath;
    step.folderPresent = FolderExists(step.folder);
    step.command = item.AutoCommand;
    // The prefix is the folder of the tool path: AutoToolName "TOOLS\\X.EXE" gives
    // "<cdRoot>\\TOOLS".
    if (!item.AutoToolName.empty()) {
        std::wstring tool = cdRoot + L"\\" + item.AutoToolName;
        step.pathPrefix = tool.substr(0, tool.find_last_of(L'\\'));
    }
    const int position = static_cast<int>(p);
    // A restart before the item resumes at the item's own position, so the item itself runs after
    // that restart.
    if (item.Reboot == RebootBefore || item.Reboot == RebootBoth)
        step.restarts.push_back({RestartPoint::Before, continuation.At(position)});
    step.continuation = continuation.At(position + 1);
    // The last item in the queue gets no After restart; only EndOfRunMode decides what follows it.
    if ((item.Reboot == RebootAfter || item.Reboot == RebootBoth) && p + 1 < queue.size())
        step.restarts.push_back({RestartPoint::After, step.continuation});
    return step;
}

// The restart mode after the items from `from` on have run in one process that started with
// mode `start`: "yes" asks for a restart unless one is already due, "shutdown" always wins.
int EndOfRunMode(const CInstallObjectArray& catalogue, const IndexList& queue, size_t from, int start)
{
    int mode = start;
    for (size_t p = from; p < queue.size(); ++p) {
        int reboot = catalogue.GetAt(queue[p]).Reboot;
        // "yes" raises only RestartNone: Yes followed by Shutdown ends as ShutdownRequested, and
        // Shutdown followed by Yes stays ShutdownRequested.
        if (reboot == RebootYes && mode == RestartNone)
            mode = RestartRequested;
        if (reboot == RebootShutdown)
            mode = ShutdownRequested;
    }
    return mode;
}

// Where the last restart in the middle of the run lets the run go on; 0 without one.
size_t LastResumePosition(const std::vector<PlanStep>& steps)
{
    size_t resume = 0;
    for (const PlanStep& step : steps) {
        for (const PlanRestart& restart : step.restarts)
            resume = static_cast<size_t>(step.position) + (restart.when == RestartPoint::After ? 1 : 0);
    }
    return resume;
}

// A restart in the middle hands the rest of the run to a copy started by "/auto", which, like an
// "AUTO" start, begins with restart mode 2; in CTO mode no restart step follows the run.
void PlanEndOfRun(const CInstallObjectArray& catalogue, const IndexList& queue, bool ctoMode, bool automatic,
                  InstallPlan& plan)
{
    // In CTO mode the end-of-run fields keep the values the plan was built with.
    if (ctoMode)
        return;
    const size_t resume = LastResumePosition(plan.steps);
    const bool restartsMidway = std::any_of(plan.steps.begin(), plan.steps.end(),
                                            [](const PlanStep& step) { return !step.restarts.empty(); });
    // The last process runs only the items from the resume position on, starting with
    // RestartByCommandLine.
    plan.endOfAutoRun = EndOfRunMode(catalogue, queue, resume, RestartByCommandLine);
    // With a midway restart, the wizard's run also ends in an automatic copy; without one, the
    // whole queue runs from RestartNone.
    plan.endOfWizardRun = restartsMidway ? plan.endOfAutoRun : EndOfRunMode(catalogue, queue, 0, RestartNone);
    plan.endOfRun = automatic ? plan.endOfAutoRun : plan.endOfWizardRun;
}

// A fresh automatic run of the selected items, as the applications install run goes through it.
InstallPlan PlanRun(const CInstallObjectArray& catalogue, const std::wstring& cdRoot, bool ctoMode, bool automatic)
{
    InstallPlan plan;
    plan.startLevel = InstallStartLevel(catalogue);
    plan.preInstall = Stage(cdRoot, catalogue.PreInstallDisk, catalogue.PreInstallPath, catalogue.PreInstallCommand);
    plan.postInstall = Stage(cdRoot, catalogue.PostInstallDisk, catalogue.PostInstallPath, catalogue.PostInstallCommand);
    const IndexList queue = BuildInstallQueue(catalogue, true);
    const ContinuationTexts continuation(queue);
    // One step per queue position.
    plan.steps.reserve(queue.size());
    for (size_t p = 0; p < queue.size(); ++p)
        plan.steps.push_back(PlanItem(catalogue, cdRoot, queue, continuation, p));
    PlanEndOfRun(catalogue, queue, ctoMode, automatic, plan);
    for (unsigned i = 0; i < catalogue.GetSize(); ++i) {
        const CInstallObject& item = catalogue.GetAt(i);
        // `other > i` reports each excluding pair once, and only when both items are selected.
        for (unsigned other : item.ExcludedWith)
            if (other > i && item.Selected && catalogue.GetAt(other).Selected)
                plan.conflicts.push_back(item.SectionName + L" and " + catalogue.GetAt(other).SectionName +
                                         L" exclude each other: the item list refuses to check both");
    }
    return plan;
}

// What the plan installs, and which items it has steps for.
void MarkPlanSelection(const std::vector<std::wstring>& select, CheckReport& report)
{
    report.plan.selection = select.empty() ? L"the Default Configuration (Factory=yes), as an AUTO start installs it"
                                           : L"the --select items and the dependencies the item list checks along";
    for (ItemReport& item : report.items)
        item.inPlan = std::any_of(report.plan.steps.begin(), report.plan.steps.end(),
                                  [&](const PlanStep& step) { return item.loaded && step.index == item.index; });
}

// The applications install run is what the wizard's applications choice and, outside CTO and
// CBCD mode, an "AUTO" start run; these modes start a system install run of their own instead.
std::wstring OtherRun(const CheckReport& report)
{
    // Silent mode with CTO mode is tested first, because it also satisfies the CTO test below.
    if (Modes().SilentMode && report.ctoMode)
        return L"SupportSilent in CTO mode: start-up runs the silent system install on the catalogue's CTO items";
    if (report.ctoMode || report.cbcdMode)
        return L"CTO or CBCD mode: an AUTO start runs the custom system install, not this plan";
    return std::wstring();
}

// The operating-system set of a CD set, as start-up reads it (all four keys, or none).
// The records start-up fills before it applies the applicability rule, as the check fills them.
struct CheckedStart {
    StartRecord start;
    MachineRecord machine;
    OfferRecord offer;
};

void ReadOperatingSystemSet(const ProfileReader& profile, MachineRecord& machine)
{
    // All four keys must be non-empty and shorter than the read buffer minus one, since a value
    // that fills the buffer may have been cut; otherwise nothing is set.
    for (const wchar_t* key : {L"ThisOS", L"OperatingSystems", L"CDLabels", L"OSTagFile"}) {
        std::wstring value = profile.GetString(L"System", key, L"");
        if (value.empty() || value.size() == ProfileReader::kBufferSize - 1)
            return;
    }
    machine.m_strThisOS = profile.GetString(L"System", L"ThisOS", L"");
    machine.m_bOSSetDeclared = true;
}

void CheckApplicability(CheckedStart& checked, const ProfileReader& profile, std::vector<ShownMessage>& messages,
                        CheckReport& report)
{
    const OfferRecord& offer = checked.offer;
    // Returns before the rule runs, so `types` keeps its defaults.
    if (checked.start.m_bCustom && !offer.m_catalogue.WINPE) {
        report.stopReason = L"/CUSTOM without WINPE: start-up ends after the load";
        return;
    }
    ReadOperatingSystemSet(profile, checked.machine);
    // Only the boxes the rule shows are counted, and the last of them is kept.
    size_t before = messages.size();
    report.goesOn = ApplyApplicability(checked.start, checked.machine, checked.offer);
    if (messages.size() > before)
        report.applicabilityMessage = messages.back();
    if (!report.goesOn && !report.applicabilityMessage)
        report.stopReason = L"WINPE: the install type this start allows is not offered";
    // The flags as the rule leaves them, in the order the report lists them.
    report.types = {offer.m_bAppsEnabled,   offer.m_bAutoAppsEnabled,  offer.m_bRestoreEnabled,
                    offer.m_bBuilderEnabled, offer.m_bReinstallEnabled, offer.m_bBootFromCD};
}

std::wstring FirstModelId(const ProfileReader& profile)
{
    std::wstring modelId = StrippedValue(profile, L"System", L"ModelID");
    StringList models = SplitList(modelId);
    // Empty when ModelID names no model.
    return models.empty() ? std::wstring() : models.front();
}

void PrepareMachine(const CheckOptions& options, const ProfileReader& profile)
{
    MachineIdentity& identity = CheckedMachine();
    identity = MachineIdentity();
    // The model from the options wins over the catalogue's first ModelID.
    identity.productName = options.model.empty() ? FirstModelId(profile) : options.model;
    identity.baseboardProduct = options.baseboard;
    identity.version = options.version;
    // An explicit destination wins over the tag derived from the version.
    identity.versionTag = options.destination ? *options.destination : VersionTag(options.version);
}

// As start-up prepares them, with the machine and switches the options give.
void PrepareStart(const CheckOptions& options, const std::wstring& path, StartRecord& start, MachineRecord& machine)
{
    // The CD root and the application folder are both the catalogue's folder.
    start.m_strCDRoot = FolderOf(path);
    start.m_strAppDir = start.m_strCDRoot;
    start.m_strCatalogPath = path;
    start.m_strTempPath = TempFolder();
    start.m_bAuto = options.automatic;
    start.m_bCustom = options.custom;
    start.m_bDisplay = options.display;
    machine.m_arrOSNames = OSNameTable();
    machine.m_strBitness = QueryBitness();
    // A given OS code (0 or more) replaces the queried one, and the bitness option applies only
    // then.
    if (options.osCode >= 0) {
        machine.m_nOSType = options.osCode;
        if (!options.bitness.empty())
            machine.m_strBitness = options.bitness;
    } else {
        machine.m_nOSType = QueryOSCode(machine.m_strBitness);
    }
    CatalogueEnvironment& env = CatalogueEnv();
    env.catalogPath = path;
    env.exeName = BaseNameOf(path);
    env.tempPath = start.m_strTempPath;
    // Empty when the OS code falls outside the name table.
    env.currentOSName = machine.m_nOSType >= 0 && static_cast<size_t>(machine.m_nOSType) < machine.m_arrOSNames.size()
                            ? machine.m_arrOSNames[machine.m_nOSType]
                            : std::wstring();
}

void ReportItems(const ProfileReader& profile, const CInstallObjectArray& catalogue, CheckReport& report)
{
    const int startLevel = InstallStartLevel(catalogue);
    const ItemIndex items = IndexItems(catalogue);
    // Every section except the system sections is reported in profile order, whether it was
    // loaded, skipped or hidden by an earlier section with the same name.
    for (const std::wstring& name : profile.SectionNames()) {
        if (IsSystemSection(name))
            continue;
        ItemReport item;
        item.section = name;
        int index = FindItem(items, name);
        auto skipped = SkippedSections().find(FoldCase(name));
        if (index >= 0)
            FillLoadedItem(catalogue, items, profile, static_cast<unsigned>(index), startLevel, item);
        else if (skipped != SkippedSections().end())
            item.whyNot.push_back(SkipReason(skipped->second, profile, name));
        else
            item.whyNot.push_back(L"a repeated section name: the first section of that name is the item");
        report.items.push_back(item);
    }
}


ShownMessage MessageOf(const CatalogueDiagnostic& diagnostic)
{
    ShownMessage message;
    message.id = diagnostic.id;
    message.text = diagnostic.text;
    message.section = diagnostic.section;
    message.key = diagnostic.key;
    // A warning is shown as an OK box with the exclamation icon.
    message.type = MB_OK | MB_ICONEXCLAMATION;
    return message;
}

Problem ProblemOf(const CatalogueDiagnostic& diagnostic)
{
    Problem problem;
    // A diagnostic that ends the load is an error; any other is a warning.
    problem.severity = diagnostic.endsLoad ? Severity::Error : Severity::Warning;
    problem.location = diagnostic.location;
    problem.rule = ErrorRule(diagnostic.id);
    problem.text = diagnostic.text;
    problem.id = diagnostic.id;
    problem.section = diagnostic.section;
    problem.key = diagnostic.key;
    return problem;
}

// Start-up stopping with a message on this machine is an error of the catalogue's ModelID.
void AddApplicabilityError(const ProfileReader& profile, CheckReport& report)
{
    // Only a stop that shows a message becomes an error; a WINPE stop does not.
    if (report.goesOn || !report.applicabilityMessage)
        return;
    Problem problem;
    problem.severity = Severity::Error;
    // The problem points at the ModelID value in the System section.
    problem.location = profile.ValueLocation(profile.FindSection(L"System"), L"ModelID");
    problem.rule = ErrorRule(report.applicabilityMessage->id);
    problem.text = report.applicabilityMessage->text;
    problem.id = report.applicabilityMessage->id;
    problem.section = L"System";
    problem.key = L"ModelID";
    report.problems.push_back(problem);
}

void SortProblems(std::vector<Problem>& problems)
{
    // Sorts by line and then column, with errors before warnings at the same spot; the stable sort
    // keeps all other ties in their order.
    std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
        if (a.location.line != b.location.line)
            return a.location.line < b.location.line;
        if (a.location.column != b.location.column)
            return a.location.column < b.location.column;
        return a.severity == Severity::Error && b.severity != Severity::Error;
    });
}

} // namespace

CheckReport CheckCatalogue(const CheckOptions& options, std::wstring& error)
{
    CheckReport report;
    const std::wstring path = FullPath(options.catalogue);
    report.cataloguePath = path;
    // Returns before the scope exists, so no process state changes.
    if (!FileExists(path)) {
        error = L"cannot find the catalogue " + path;
        return report;
    }
    std::vector<ShownMessage> messages;
    std::vector<CatalogueDiagnostic> diagnostics;
    // The scope lives until the function returns, so every early return still restores the
    // overrides.
    CheckScope scope(messages, diagnostics);
    ProfileReader profile;
    profile.Load(path);
    // The linter reads only the profile and runs before the loaders.
    LintCatalogue(profile, FolderOf(path), report.problems);
    CheckedStart checked;
    CInstallObjectArray& catalogue = checked.offer.m_catalogue;
    // The identity override and the environment are read by the loaders, so both are prepared
    // before the load.
    PrepareMachine(options, profile);
    PrepareStart(options, path, checked.start, checked.machine);
    LoadNoDetectListFrom(options.noDetectList);

    // ReadCatalogue runs only if the system preset was read.
    bool read =
        ReadSystemPreset(profile, catalogue) && ReadCatalogue(profile, catalogue, options.automatic);
    // The first diagnostic that ends the load becomes the load message; any later one appears only
    // among the problems.
    for (const CatalogueDiagnostic& diagnostic : diagnostics) {
        report.problems.push_back(ProblemOf(diagnostic));
        if (!diagnostic.endsLoad)
            report.warnings.push_back(MessageOf(diagnostic));
        else if (!report.loadMessage)
            report.loadMessage = MessageOf(diagnostic);
    }
    report.loaded = read && !report.loadMessage;
    const CatalogueEnvironment& env = CatalogueEnv();
    report.model = env.machineModel;
    report.partNumber = env.partNumber;
    report.destination = env.destinationCode;
    report.osName = env.currentOSName;
    report.osDisplayName = QueryOSDisplayName(checked.machine.m_nOSType, checked.machine.m_strBitness);
    report.ctoMode = Modes().CTOMode;
    report.cbcdMode = Modes().CBCDMode;
    report.driveCMode = Modes().DriveCMode;
    report.machineSupported = catalogue.MachineSupported;
    SortProblems(report.problems);
    if (!report.loaded)
        return report;
    ReportItems(profile, catalogue, report);
    // An unknown --select name returns with `error` set and no plan.
    if (!ApplySelection(catalogue, options.select, error))
        return report;

    // The model text and name come from the environment the load has filled.
    checked.machine.m_strCDModels = env.modelIdText;
    checked.machine.m_strMachineName = env.machineModel;
    CheckApplicability(checked, profile, messages, report);
    AddApplicabilityError(profile, report);
    SortProblems(report.problems);
    // The plan is built even when start-up would stop at the rule.
    report.plan = PlanRun(catalogue, checked.start.m_strCDRoot, report.ctoMode, options.automatic);
    report.plan.otherRun = OtherRun(report);
    MarkPlanSelection(options.select, report);
    return report;
}
