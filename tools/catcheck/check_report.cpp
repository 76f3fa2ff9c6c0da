#include "catcheck/catalogue_check.h"

#include "framework/text.h"

#include <algorithm>
#include <cstdio>

namespace {

const wchar_t* YesNo(bool on) { return on ? L"on" : L"off"; }

const wchar_t* RestartPointName(RestartPoint when) { return when == RestartPoint::Before ? L"before" : L"after"; }

std::wstring EndOfRunName(int mode)
{
    // Only restart modes 1, 2 and 5 have names and any other value reads as none; for example 2
    // gives "restart without asking (restart mode 2)".
    const wchar_t* name = mode == 1   ? L"restart, after asking to remove the CD"
                          : mode == 2 ? L"restart without asking"
                          : mode == 5 ? L"shutdown"
                                      : L"none";
    return std::wstring(name) + L" (restart mode " + std::to_wstring(mode) + L")";
}

std::wstring Indented(const std::wstring& text, const std::wstring& indent)
{
    // The indent goes before the first line and after every line break, so a two-line text gets
    // the prefix on both lines and a trailing break leaves a bare prefix at the end.
    std::wstring out = indent;
    for (wchar_t c : text) {
        out += c;
        if (c == L'\n')
            out += indent;
    }
    return out;
}

std::wstring MessageText(const ShownMessage& message)
{
    std::wstring out = L"message " + std::to_wstring(message.id);
    // Section and key are shown together, and only when the message names a section.
    if (!message.section.empty())
        out += L" (section " + message.section + L", key " + message.key + L")";
    return out + L":\n" + Indented(message.text, L"    | ") + L"\n";
}

std::wstring Names(const std::vector<std::wstring>& names)
{
    std::wstring joined;
    for (const std::wstring& name : names)
        joined += (joined.empty() ? L"" : L", ") + name;
    return joined;
}

std::wstring ItemText(const ItemReport& item)
{
    std::wstring out = L"  [" + item.section + L"]";
    // An item that failed to load shows only its first reason, so whyNot must hold at least one in
    // that case.
    if (!item.loaded)
        return out + L" not loaded: " + item.whyNot.front() + L"\n";
    out += L" \"" + item.title + L"\" Level " + std::to_wstring(item.level) + L": ";
    out += item.offered ? L"offered" : L"not offered";
    // Each flag adds its phrase only when it holds, except listed, which is reported only when it
    // is false.
    out += item.listed ? L"" : L", not in the applications list";
    out += item.defaultConfiguration ? L", Default Configuration" : L"";
    out += item.minimumConfiguration ? L", Minimum Configuration" : L"";
    out += item.checkedAtStart ? L", checked at the start" : L"";
    out += item.inPlan ? L", in the plan\n" : L"\n";
    for (const std::wstring& reason : item.whyNot)
        out += L"      - " + reason + L"\n";
    if (!item.dependsOn.empty())
        out += L"      depends on: " + Names(item.dependsOn) + L"\n";
    if (!item.requiredBy.empty())
        out += L"      required by: " + Names(item.requiredBy) + L"\n";
    if (!item.excludedWith.empty())
        out += L"      excludes: " + Names(item.excludedWith) + L"\n";
    if (!item.ignoredDependencies.empty())
        out += L"      ignored dependencies (no such item): " + Names(item.ignoredDependencies) + L"\n";
    return out;
}

std::wstring TypesText(const InstallTypes& t)
{
    std::vector<std::wstring> offered, notOffered;
    // Each install type lands in one of the two lists in this fixed order; a list left empty
    // prints as none.
    auto sort = [&](bool on, const wchar_t* name) { (on ? offered : notOffered).push_back(name); };
    sort(t.apps, L"applications");
    sort(t.autoApps, L"automatic applications install");
    sort(t.restore, L"restore");
    sort(t.builder, L"Configuration Builder");
    sort(t.reinstall, L"reinstall");
    sort(t.bootFromCD, L"start from the CD");
    return L"  offered: " + (offered.empty() ? L"none" : Names(offered)) + L"\n  not offered: " +
           (notOffered.empty() ? L"none" : Names(notOffered)) + L"\n";
}

std::wstring StageText(const wchar_t* name, const std::optional<StageCommand>& stage)
{
    // An absent stage prints as none instead of being left out, so the pre- and post-install lines
    // appear even with nothing to run.
    if (!stage)
        return std::wstring(L"  ") + name + L": none\n";
    return std::wstring(L"  ") + name + L": in " + stage->folder + L" (disk " + stage->disk + L"): " + stage->command +
           L"\n";
}

std::wstring StepText(const PlanStep& step)
{
    // Position is counted from zero, so the first step prints as 1.
    std::wstring out = L"  " + std::to_wstring(step.position + 1) + L". [" + step.section + L"] \"" + step.title +
                       L"\" Level " + std::to_wstring(step.level) + L" (item " + std::to_wstring(step.index) + L")\n";
    // Restarts before the step are printed above its command and those after it below, so the
    // lines read in the order of the run.
    for (const PlanRestart& restart : step.restarts)
        if (restart.when == RestartPoint::Before)
            out += L"      restart before; continuation " + restart.continuation + L"\n";
    out += L"      in " + step.folder + (step.folderPresent ? L"" : L" (missing)") + L": " + step.command + L"\n";
    if (!step.diskPresent)
        out += L"      no folder DISK." + step.disk + L" in the CD root: the run asks for CD \"" + step.disk + L"\"\n";
    if (!step.pathPrefix.empty())
        out += L"      PATH starts with " + step.pathPrefix + L"\n";
    for (const PlanRestart& restart : step.restarts)
        if (restart.when == RestartPoint::After)
            out += L"      restart after; continuation " + restart.continuation + L"\n";
    return out;
}

// JSON writing: a flat builder is enough for this report.
class Json {
public:
    // Open writes the key and the bracket and marks the next member as first so it gets no comma;
    // Close marks the container as done so a following sibling gets one.
    Json& Open(const char* name, char bracket) { Key(name); out_ += bracket; first_ = true; return *this; }
    Json& Close(char bracket) { out_ += bracket; first_ = false; return *this; }
    Json& Text(const char* name, const std::wstring& value) { Key(name); Quoted(value); return *this; }
    Json& Bool(const char* name, bool value) { Key(name); out_ += value ? "true" : "false"; return *this; }
    Json& Int(const char* name, long long value) { Key(name); out_ += std::to_string(value); return *this; }
    Json& Null(const char* name) { Key(name); out_ += "null"; return *this; }
    Json& Texts(const char* name, const std::vector<std::wstring>& values)
    {
        Open(name, '[');
        for (const std::wstring& value : values)
            Text(nullptr, value);
        return Close(']');
    }
    std::string Done() { return out_ + "\n"; }

private:
    // A null name writes only the separator, as for array elements and the outermost object.
    void Key(const char* name)
    {
        if (!first_)
            out_ += ',';
        first_ = false;
        if (name) {
            out_ += '"';
            out_ += name;
            out_ += "\":";
        }
    }
    void Quoted(const std::wstring& value)
    {
        out_ += '"';
        for (char c : TextToCodePage(CP_UTF8, value)) {
            unsigned char u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (u < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                out_ += escaped;
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }

    std::string out_;
    bool first_ = true;
};

const wchar_t* SeverityName(Severity severity) { return severity == Severity::Error ? L"error" : L"warning"; }

void ProblemJson(Json& json, const Problem& problem)
{
    json.Open(nullptr, '{').Text("severity", SeverityName(problem.severity));
    json.Int("line", problem.location.line).Int("column", problem.location.column).Text("rule", problem.rule);
    json.Text("text", problem.text).Int("id", problem.id).Text("section", problem.section).Text("key", problem.key);
    json.Close('}');
}

std::wstring ProblemCount(const std::vector<Problem>& problems)
{
    // Whatever is not an error counts as a warning; 1 error and 3 warnings give "1 error, 3
    // warnings".
    size_t errors = std::count_if(problems.begin(), problems.end(),
                                  [](const Problem& p) { return p.severity == Severity::Error; });
    size_t warnings = problems.size() - errors;
    return std::to_wstring(errors) + (errors == 1 ? L" error, " : L" errors, ") + std::to_wstring(warnings) +
           (warnings == 1 ? L" warning" : L" warnings");
}

// A line for every problem: line breaks and tabs of a message become one space.
std::wstring OneLine(const std::wstring& text)
{
    std::wstring line;
    for (wchar_t c : text) {
        // Runs of spaces, tabs and line breaks collapse to one space, leading ones are dropped by
        // the empty check and a trailing one by the loop below, so a tab, A, a line break, two
        // spaces and B give "A B".
        bool blank = c == L'\n' || c == L'\r' || c == L'\t' || c == L' ';
        if (!blank)
            line += c;
        else if (!line.empty() && line.back() != L' ')
            line += L' ';
    }
    while (!line.empty() && line.back() == L' ')
        line.pop_back();
    return line;
}

// The catalogue as a SARIF artifact: a relative path as it stands, an absolute one as a file URI.
std::wstring ArtifactUri(const std::wstring& file)
{
    std::wstring uri = file;
    std::replace(uri.begin(), uri.end(), L'\\', L'/');
    if (uri.size() >= 2 && uri[1] == L':')
        return L"file:///" + uri;
    if (!uri.empty() && uri[0] == L'/')
        return L"file://" + uri;
    return uri;
}

void MessageJson(Json& json, const char* name, const std::optional<ShownMessage>& message)
{
    // An absent message is written as null so its key is present either way.
    if (!message) {
        json.Null(name);
        return;
    }
    json.Open(name, '{').Int("id", message->id).Text("text", message->text).Text("section", message->section);
    json.Text("key", message->key).Int("type", message->type).Close('}');
}

void StageJson(Json& json, const char* name, const std::optional<StageCommand>& stage)
{
    if (!stage) {
        json.Null(name);
        return;
    }
    json.Open(name, '{').Text("disk", stage->disk).Text("folder", stage->folder).Text("command", stage->command);
    json.Close('}');
}

void ItemJson(Json& json, const ItemReport& item)
{
    json.Open(nullptr, '{').Text("section", item.section).Bool("loaded", item.loaded).Int("index", item.index);
    json.Text("title", item.title).Int("level", item.level).Bool("offered", item.offered).Bool("listed", item.listed);
    json.Bool("defaultConfiguration", item.defaultConfiguration).Bool("minimumConfiguration", item.minimumConfiguration);
    json.Bool("checkedAtStart", item.checkedAtStart).Bool("inPlan", item.inPlan);
    json.Texts("whyNot", item.whyNot).Texts("dependsOn", item.dependsOn);
    json.Texts("requiredBy", item.requiredBy).Texts("excludedWith", item.excludedWith);
    json.Texts("ignoredDependencies", item.ignoredDependencies).Close('}');
}

void StepJson(Json& json, const PlanStep& step)
{
    json.Open(nullptr, '{').Int("position", step.position).Int("index", step.index).Text("section", step.section);
    json.Text("title", step.title).Int("level", step.level).Text("disk", step.disk).Bool("diskPresent", step.diskPresent);
    json.Text("folder", step.folder).Bool("folderPresent", step.folderPresent).Text("command", step.command);
    // The restarts array opens inside the step object, so the final two Closes end the array and
    // then the step.
    json.Text("pathPrefix", step.pathPrefix).Text("continuation", step.continuation).Open("restarts", '[');
    for (const PlanRestart& restart : step.restarts)
        json.Open(nullptr, '{').Text("when", RestartPointName(restart.when)).Text("continuation", restart.continuation).Close('}');
    json.Close(']').Close('}');
}

} // namespace

std::wstring ReportText(const CheckReport& r, const std::wstring& file)
{
    std::wstring out;
    for (const Problem& problem : r.problems)
        out += ProblemLine(file, problem) + L"\n";
    out += ProblemCount(r.problems) + L"\n\n";
    out += L"Catalogue: " + r.cataloguePath + L"\n";
    out += L"Machine: model \"" + r.model + L"\", part number \"" + r.partNumber + L"\", destination \"" + r.destination +
           L"\", system \"" + r.osName + L"\" (" + r.osDisplayName + L")\n";
    out += std::wstring(L"Modes: CTO ") + YesNo(r.ctoMode) + L", CBCD " + YesNo(r.cbcdMode) + L", drive C " +
           YesNo(r.driveCMode) + L"; machine " + (r.machineSupported ? L"supported" : L"not supported") + L"\n";
    for (const ShownMessage& warning : r.warnings)
        out += L"Shown during the load, which went on: " + MessageText(warning);
    // A failed load is described by its own message when there is one, and the rest of the report
    // is skipped.
    if (!r.loaded) {
        out += r.loadMessage ? L"Load failed; INSTALL.EXE shows " + MessageText(*r.loadMessage)
                             : std::wstring(L"Load failed without a message of its own\n");
    } else {
        out += L"Load succeeded\n";
    }
    if (!r.loaded)
        return out;
    out += L"\nItem sections (file order). The wizard's item list starts with none checked (an AUTO start with\n"
           L"the Default Configuration); \"Default Configuration\" checks the Factory items, the Configuration\n"
           L"Builder's \"Minimum Configuration\" the Minimum items:\n";
    for (const ItemReport& item : r.items)
        out += ItemText(item);

    out += L"\nStart-up after the load:\n";
    if (r.applicabilityMessage)
        out += L"  shows " + MessageText(*r.applicabilityMessage);
    // A stop reason takes precedence over goesOn; without one the flag alone says whether start-up
    // goes on.
    if (!r.stopReason.empty())
        out += L"  stops: " + r.stopReason + L"\n";
    else
        out += r.goesOn ? L"  goes on\n" : L"  stops\n";
    out += TypesText(r.types);

    const InstallPlan& plan = r.plan;
    out += L"\nAutomatic install plan (InstallStart " + std::to_wstring(plan.startLevel) + L") of " + plan.selection +
           L":\n";
    if (!plan.otherRun.empty())
        out += L"  note: " + plan.otherRun + L"\n";
    for (const std::wstring& conflict : plan.conflicts)
        out += L"  warning: " + conflict + L"\n";
    out += StageText(L"pre-install", plan.preInstall);
    for (const PlanStep& step : plan.steps)
        out += StepText(step);
    // An empty plan still prints both stages and both ends of run.
    if (plan.steps.empty())
        out += L"  no item to install\n";
    out += StageText(L"post-install", plan.postInstall);
    // The wizard run and the AUTO or resumed run each have their own end-of-run mode in the plan,
    // printed one after the other.
    out += L"  end of run, started from the wizard: " + EndOfRunName(plan.endOfWizardRun) + L"\n";
    out += L"  end of run, started by AUTO or resumed after a restart: " + EndOfRunName(plan.endOfAutoRun) + L"\n";
    return out;
}

std::string ReportJson(const CheckReport& r)
{
    Json json;
    // The machine object is closed after its last field so the problems array opens beside it.
    json.Open(nullptr, '{').Text("catalogue", r.cataloguePath).Open("machine", '{').Text("model", r.model);
    json.Text("partNumber", r.partNumber).Text("destination", r.destination).Text("os", r.osName);
    json.Text("osDisplayName", r.osDisplayName).Bool("ctoMode", r.ctoMode).Bool("cbcdMode", r.cbcdMode);
    json.Bool("driveCMode", r.driveCMode).Bool("supported", r.machineSupported).Close('}');
    json.Open("problems", '[');
    for (const Problem& problem : r.problems)
        ProblemJson(json, problem);
    json.Close(']').Bool("loaded", r.loaded);
    MessageJson(json, "message", r.loadMessage);
    json.Open("warnings", '[');
    for (const ShownMessage& warning : r.warnings)
        MessageJson(json, nullptr, warning);
    json.Close(']').Open("items", '[');
    for (const ItemReport& item : r.items)
        ItemJson(json, item);
    json.Close(']');
    // installTypes sits inside startup, which is why two Closes follow its fields.
    json.Open("startup", '{').Bool("goesOn", r.goesOn).Text("stopReason", r.stopReason);
    MessageJson(json, "message", r.applicabilityMessage);
    const InstallTypes& t = r.types;
    json.Open("installTypes", '{').Bool("apps", t.apps).Bool("autoApps", t.autoApps).Bool("restore", t.restore);
    json.Bool("builder", t.builder).Bool("reinstall", t.reinstall).Bool("bootFromCD", t.bootFromCD).Close('}').Close('}');
    const InstallPlan& plan = r.plan;
    json.Open("plan", '{').Int("startLevel", plan.startLevel);
    StageJson(json, "preInstall", plan.preInstall);
    json.Open("steps", '[');
    for (const PlanStep& step : plan.steps)
        StepJson(json, step);
    json.Close(']');
    StageJson(json, "postInstall", plan.postInstall);
    // The JSON also carries endOfRun, which the text form does not print.
    json.Int("endOfRun", plan.endOfRun).Int("endOfWizardRun", plan.endOfWizardRun).Int("endOfAutoRun", plan.endOfAutoRun);
    json.Text("selection", plan.selection).Texts("conflicts", plan.conflicts).Text("otherRun", plan.otherRun);
    json.Close('}');
    return json.Close('}').Done();
}

std::wstring ProblemLine(const std::wstring& file, const Problem& problem)
{
    // A zero location is printed as 1, so every line keeps the file:line:column shape compilers
    // use.
    size_t line = std::max<size_t>(problem.location.line, 1);
    size_t column = std::max<size_t>(problem.location.column, 1);
    return file + L":" + std::to_wstring(line) + L":" + std::to_wstring(column) + L": " +
           SeverityName(problem.severity) + L": " + OneLine(problem.text) + L" [" +
           problem.rule + L"]";
}

int CheckExitCodeOf(const CheckReport& report, bool strict)
{
    // With strict any problem fails; otherwise only an error does, and an empty list is clean.
    bool fails = std::any_of(report.problems.begin(), report.problems.end(), [&](const Problem& p) {
        return p.severity == Severity::Error || strict;
    });
    return fails ? kCheckProblems : kCheckClean;
}

std::string ReportSarif(const CheckReport& r, const std::wstring& file)
{
    Json json;
    // The SARIF document nests runs, tool, driver and rules; each CheckRules entry becomes a rule
    // with its description as the short text.
    json.Open(nullptr, '{').Text("$schema", L"https://json.schemastore.org/sarif-2.1.0.json");
    json.Text("version", L"2.1.0").Open("runs", '[').Open(nullptr, '{').Open("tool", '{').Open("driver", '{');
    json.Text("name", L"CATCHECK").Open("rules", '[');
    for (const RuleInfo& rule : CheckRules()) {
        json.Open(nullptr, '{').Text("id", rule.id).Open("shortDescription", '{').Text("text", rule.description);
        json.Close('}').Close('}');
    }
    // Closes the rules array, the driver and the tool before results open in the same run.
    json.Close(']').Close('}').Close('}').Open("results", '[');
    for (const Problem& problem : r.problems) {
        json.Open(nullptr, '{').Text("ruleId", problem.rule);
        // The severity names error and warning are also SARIF result levels, so they go in as they
        // are.
        json.Text("level", SeverityName(problem.severity));
        json.Open("message", '{').Text("text", problem.text).Close('}').Open("locations", '[').Open(nullptr, '{');
        json.Open("physicalLocation", '{').Open("artifactLocation", '{').Text("uri", ArtifactUri(file)).Close('}');
        // SARIF lines and columns start at 1, so a zero location is raised to 1 as in the text
        // form.
        json.Open("region", '{').Int("startLine", std::max<size_t>(problem.location.line, 1));
        json.Int("startColumn", std::max<size_t>(problem.location.column, 1)).Close('}');
        json.Close('}').Close('}').Close(']').Close('}');
    }
    // Closes results, the run object and the runs array; the last Close ends the document.
    json.Close(']').Close('}').Close(']');
    return json.Close('}').Done();
}
