#include "engine/continuation.h"

#include "platform/config_registry.h"
#include "records/resume_check.h"
#include "engine/startup_shortcut.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/prompt.h"
#include "resources/string_ids.h"
#include "scripts/generated_file.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <set>
#include <unordered_map>

namespace {

const wchar_t kCheckField[] = L" check=";
const wchar_t kRunUnderWay[] = L"RunUnderWay";
const HistoryRun kRuns[] = {HistoryRun::Applications, HistoryRun::Silent, HistoryRun::Custom};

// A decimal number exactly as Format("%d") writes it.
bool ParseNumber(const std::wstring& text, int& value)
{
    if (text.empty() || text.size() > 11)
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    long parsed = wcstol(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != L'\0' || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return Format(L"%d", value) == text;
}

bool ParseIndex(const std::wstring& text, unsigned& index)
{
    int value = 0;
    if (!ParseNumber(text, value) || value < 0)
        return false;
    index = static_cast<unsigned>(value);
    return true;
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::wstring::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Positions as "2.5", none as "-".
std::wstring PositionsText(const IndexList& positions)
{
    if (positions.empty())
        return L"-";
    std::wstring text;
    for (unsigned position : positions)
        text += (text.empty() ? L"" : L".") + Format(L"%u", position);
    return text;
}

bool ParsePositions(const std::wstring& text, IndexList& positions)
{
    positions.clear();
    if (text == L"-")
        return true;
    for (const std::wstring& part : Split(text, L'.')) {
        unsigned position = 0;
        if (!ParseIndex(part, position))
            return false;
        positions.push_back(position);
    }
    return true;
}

// ",4,9,2,1": every entry but the last is the queue, the last the start position.
bool ParseQueueText(const std::wstring& text, IndexList& queue, int& position)
{
    if (text.empty() || text[0] != L',')
        return false;
    std::vector<std::wstring> entries = Split(text.substr(1), L',');
    queue.clear();
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        unsigned index = 0;
        if (!ParseIndex(entries[i], index))
            return false;
        queue.push_back(index);
    }
    unsigned start = 0;
    if (!ParseIndex(entries.back(), start))
        return false;
    position = static_cast<int>(start);
    return true;
}

bool ParseRun(const std::wstring& name, HistoryRun& run)
{
    for (HistoryRun candidate : kRuns)
        if (name == HistoryRunName(candidate)) {
            run = candidate;
            return true;
        }
    return false;
}

// "key=value" with the expected key.
bool FieldValue(const std::wstring& field, const wchar_t* key, std::wstring& value)
{
    std::wstring prefix = std::wstring(key) + L"=";
    if (field.compare(0, prefix.size(), prefix) != 0)
        return false;
    value = field.substr(prefix.size());
    return true;
}

bool ParseTrailer(const std::wstring& trailer, ResumeState& state)
{
    std::vector<std::wstring> fields = Split(trailer, L' ');
    std::wstring run, inFlight, interrupted, copy;
    if (fields.size() != 4 || !FieldValue(fields[0], L"run", run) || !FieldValue(fields[1], L"inflight", inFlight) ||
        !FieldValue(fields[2], L"interrupted", interrupted) || !FieldValue(fields[3], L"copy", copy))
        return false;
    if (!ParseRun(run, state.run) || !ParseNumber(inFlight, state.inFlight) ||
        !ParsePositions(interrupted, state.interrupted) || copy.size() != 8 ||
        copy.find_first_not_of(L"0123456789ABCDEF") != std::wstring::npos)
        return false;
    state.copyCheck = static_cast<uint32_t>(wcstoul(copy.c_str(), nullptr, 16));
    return true;
}

// What needs no check value: each index once, the positions within the queue.
bool HasSoundShape(const ResumeState& state)
{
    const size_t count = state.queue.size();
    std::set<unsigned> indexes(state.queue.begin(), state.queue.end());
    std::set<unsigned> interrupted(state.interrupted.begin(), state.interrupted.end());
    return indexes.size() == count && state.position >= 0 && static_cast<size_t>(state.position) <= count &&
           state.inFlight >= -1 && state.inFlight < static_cast<int>(count) &&
           interrupted.size() == state.interrupted.size() &&
           std::all_of(interrupted.begin(), interrupted.end(), [&](unsigned p) { return p < count; });
}

// The queue names items by the position the catalogue writer gave them, which is the name of
// their section in the copy ("0", "1", ...; an item the writer left out leaves a gap). True when
// every section name is such a position, rising in file order, and every queued position is
// there; the queue then names the items' places in the loaded copy.
bool PlaceQueueInCopy(IndexList& queue, const CInstallObjectArray& copy)
{
    std::unordered_map<unsigned, unsigned> placeOfPosition;
    int previous = -1;
    for (unsigned i = 0; i < copy.GetSize(); ++i) {
        int position = 0;
        if (!ParseNumber(copy.GetAt(i).SectionName, position) || position <= previous)
            return false;
        placeOfPosition[static_cast<unsigned>(position)] = i;
        previous = position;
    }
    IndexList placed;
    for (unsigned position : queue) {
        auto found = placeOfPosition.find(position);
        if (found == placeOfPosition.end())
            return false;
        placed.push_back(found->second);
    }
    queue = std::move(placed);
    return true;
}

// The custom run resumes on the copy its continuation file names by check value.
void ResumeOnCatalogueCopy(const StartRecord& start, QueueRecord& queue, uint32_t copyCheck)
{
    const std::wstring copy = CatalogueCopyPath(start);
    if (!FileExists(copy))
        return RefuseResumeState(queue, IDS_RESUME_FILE_MISSING, copy);
    uint32_t check = 0;
    if (!ReadCheckedCopy(copy, check) || check != copyCheck ||
        !ReadContinuationCatalogue(queue.m_continuationCatalogue, start.m_bAuto) ||
        !PlaceQueueInCopy(queue.m_arrContinue, queue.m_continuationCatalogue))
        return RefuseResumeState(queue, IDS_RESUME_FILE_DAMAGED, copy);
    queue.m_bContinuationLoaded = true;
    queue.m_resumeRun = ResumeRun::Custom;
}

void TakeResumeState(QueueRecord& queue, const ResumeState& state)
{
    queue.m_arrContinue = state.queue;
    queue.m_nContinueValue = state.position;
    queue.m_arrInterrupted = state.interrupted;
    // The installer in flight when the cut came is not run again (one that restarts the machine
    // itself would loop); it is named at the end instead.
    if (state.inFlight >= 0) {
        queue.m_nCutDuring = state.inFlight;
        queue.m_arrInterrupted.push_back(static_cast<unsigned>(state.inFlight));
    }
}

void ForgetResumeState(QueueRecord& queue)
{
    queue.m_arrContinue.clear();
    queue.m_nContinueValue = 0;
    queue.m_arrInterrupted.clear();
    queue.m_nCutDuring = -1;
}

} // namespace

std::wstring ContinueFilePath(const StartRecord& start) { return start.m_strTempPath + L"CONTINUE.ST"; }

std::wstring CatalogueCopyPath(const StartRecord& start) { return start.m_strTempPath + L"INSTALL.INI"; }

std::wstring ContinueFileText(const IndexList& queue, int startPosition)
{
    std::wstring text;
    for (unsigned index : queue)
        text += Format(L",%d", index);
    return text + Format(L",%d", startPosition);
}

std::wstring ContinueFileContents(const ResumeState& state)
{
    std::wstring contents = ContinueFileText(state.queue, state.position);
    contents += L'\0';
    contents += Format(L"run=%s inflight=%d interrupted=%s copy=%08X", HistoryRunName(state.run), state.inFlight,
                       PositionsText(state.interrupted), static_cast<unsigned>(state.copyCheck));
    return contents + kCheckField + Format(L"%08X", static_cast<unsigned>(Crc32(contents)));
}

bool ParseContinueFileContents(const std::wstring& contents, ResumeState& state)
{
    size_t end = contents.find(L'\0');
    size_t check = contents.rfind(kCheckField);
    if (end == std::wstring::npos || check == std::wstring::npos || check < end)
        return false;
    ResumeState parsed;
    if (!ParseQueueText(contents.substr(0, end), parsed.queue, parsed.position) ||
        !ParseTrailer(contents.substr(end + 1, check - end - 1), parsed) || !HasSoundShape(parsed) ||
        ContinueFileContents(parsed) != contents)
        return false;
    state = parsed;
    return true;
}

bool WriteContinueFile(const StartRecord& start, const ResumeState& state)
{
    std::wstring path = ContinueFilePath(start);
    GeneratedFile file;
    if (!file.Open(path, GeneratedFile::Mode::ReplaceWhole)) {
        // A file from an earlier write would resume at a position the run has left behind.
        DeleteFileW(path.c_str());
        return false;
    }
    if (file.Write(ContinueFileContents(state)) && file.Close())
        return true;
    // The old file would resume at a position the run has left behind; no file resumes nothing.
    file.Discard();
    DeleteFileW(path.c_str());
    return false;
}

void ReadResumeState(StartRecord& start, QueueRecord& queue, const MachineRecord& machine,
                     const CInstallObjectArray& mainCatalogue)
{
    start.m_bResumed = false;
    queue.m_resumeRun = ResumeRun::None;
    queue.m_strResumeDamage.clear();
    ForgetResumeState(queue);
    const std::wstring continuePath = ContinueFilePath(start);
    const std::wstring copyPath = CatalogueCopyPath(start);
    // Only the system install runs of CBCD and CTO mode leave a catalogue copy.
    const bool copyIsOurs = Modes().CBCDMode || Modes().CTOMode;
    if (!start.m_bAuto) {
        DeleteConfigValue(kRunUnderWay);
        DeleteFileW(continuePath.c_str());
        if (copyIsOurs)
            DeleteFileW(copyPath.c_str());
        return;
    }
    const bool continuePresent = FileExists(continuePath);
    // A shortcut with no state at all is a fresh run cut before its first save; with the note of
    // a run under way, the state was lost.
    std::wstring noted;
    const bool underWay = ReadConfigValue(kRunUnderWay, noted) && FileExists(StartupShortcutPath(machine.m_nOSType));
    if (!continuePresent && !(copyIsOurs && FileExists(copyPath)) && !underWay) {
        DeleteConfigValue(kRunUnderWay);
        DeleteStartupShortcut(machine);
        return;
    }
    start.m_bResumed = true;
    if (!continuePresent)
        return RefuseResumeState(queue, IDS_RESUME_FILE_MISSING, continuePath);
    std::wstring contents;
    ResumeState state;
    if (!ReadWholeUtf16File(continuePath, contents) || !ParseContinueFileContents(contents, state))
        return RefuseResumeState(queue, IDS_RESUME_FILE_DAMAGED, continuePath);
    TakeResumeState(queue, state);
    switch (state.run) {
    case HistoryRun::Applications:
        if (!QueueFitsCatalogue(queue, mainCatalogue))
            return RefuseResumeState(queue, IDS_RESUME_FILE_DAMAGED, continuePath);
        queue.m_resumeRun = ResumeRun::Applications;
        return;
    case HistoryRun::Silent:
        // Its queue indexes the automatic-install catalogue, read when the run is dispatched.
        queue.m_resumeRun = ResumeRun::Silent;
        return;
    case HistoryRun::Custom:
        return ResumeOnCatalogueCopy(start, queue, state.copyCheck);
    case HistoryRun::Manual:
        // A manual install is not resumed; no run writes this.
        return RefuseResumeState(queue, IDS_RESUME_FILE_DAMAGED, continuePath);
    }
}

void NoteRunUnderWay(HistoryRun run) { WriteConfigValue(kRunUnderWay, HistoryRunName(run)); }

void ForgetRunUnderWay() { DeleteConfigValue(kRunUnderWay); }

bool QueueFitsCatalogue(const QueueRecord& queue, const CInstallObjectArray& catalogue)
{
    return std::all_of(queue.m_arrContinue.begin(), queue.m_arrContinue.end(),
                       [&](unsigned index) { return index < catalogue.GetSize(); });
}

void RefuseResumeState(QueueRecord& queue, UINT whatIsWrong, const std::wstring& path)
{
    ForgetResumeState(queue);
    queue.m_resumeRun = ResumeRun::Refused;
    queue.m_strResumeDamage = Format(ResourceString(whatIsWrong), path);
}
