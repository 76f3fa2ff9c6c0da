#include "app/continuation.h"

#include "app/install_app.h"
#include "app/startup_shortcut.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "catalogue/value_readers.h"
#include "engine/file_tree.h"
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
#include <unordered_map>

namespace {

// A whole decimal number that fits an int; blanks after it belong to the entry and are allowed.
bool ParseDecimal(const std::wstring& entry, int& value)
{
    std::wstring number = entry.substr(0, entry.find_last_not_of(L' ') + 1);
    if (number.empty())
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    long parsed = wcstol(number.c_str(), &end, 10);
    if (errno == ERANGE || *end != L'\0' || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Split like the catalogue's lists; all entries but the last are the queue, the last is the start
// position. An unusable text leaves both as they are.
void ParseContinueText(const std::wstring& text, IndexList& queue, int& startPosition)
{
    StringList entries = SplitList(text);
    if (entries.empty())
        return;
    IndexList parsedQueue;
    int number = 0;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        if (!ParseDecimal(entries[i], number) || number < 0)
            return;
        parsedQueue.push_back(static_cast<unsigned>(number));
    }
    // A position beyond the queue names no item: the file is not what the run wrote.
    if (!ParseDecimal(entries.back(), number) || number < 0 || static_cast<size_t>(number) > parsedQueue.size())
        return;
    queue = std::move(parsedQueue);
    startPosition = number;
}

// A file left by an earlier run is consumed only by an automatic start; any other start deletes
// it, and an automatic start that finds none has no restart to resume and drops the shortcut.
bool TakeFileLeftForResume(CInstallApp& app, const std::wstring& path)
{
    if (!app.m_bAuto) {
        DeleteFileW(path.c_str());
        return false;
    }
    if (!FileExists(path)) {
        DeleteStartupShortcut(app);
        return false;
    }
    return true;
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
        const std::wstring& name = copy.GetAt(i).SectionName;
        if (!ParseDecimal(name, position) || Format(L"%d", position) != name || position <= previous)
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

void ForgetQueue(CInstallApp& app)
{
    app.m_arrContinue.clear();
    app.m_nContinueValue = 0;
}

} // namespace

std::wstring ContinueFilePath(const CInstallApp& app)
{
    return app.m_strTempPath + L"CONTINUE.ST";
}

std::wstring ContinueFileText(const IndexList& queue, int startPosition)
{
    std::wstring text;
    for (unsigned index : queue)
        text += Format(L",%d", index);
    return text + Format(L",%d", startPosition);
}

bool WriteContinueFile(const CInstallApp& app, int startPosition)
{
    std::wstring path = ContinueFilePath(app);
    GeneratedFile file;
    // Replaced whole: a write cut short must not read back as another, plausible queue.
    if (!file.Open(path, GeneratedFile::Mode::ReplaceWhole)) {
        // A file from an earlier write would resume at a position the run has left behind.
        DeleteFileW(path.c_str());
        return false;
    }
    if (file.Write(ContinueFileText(app.m_arrContinue, startPosition)) && file.Close())
        return true;
    // A queue cut short would resume at the wrong item, an old one at a position the run has
    // left behind; no file resumes nothing.
    file.Discard();
    DeleteFileW(path.c_str());
    return false;
}

void ReadContinueFile(CInstallApp& app)
{
    app.m_bResumed = false;
    app.m_nContinueValue = 0;
    app.m_arrContinue.clear();
    std::wstring path = ContinueFilePath(app);
    if (!TakeFileLeftForResume(app, path))
        return;
    app.m_bResumed = true;
    std::wstring text;
    ReadUtf16File(path, text);
    ParseContinueText(text, app.m_arrContinue, app.m_nContinueValue);
    DeleteFileW(path.c_str());
}

void ReadContinuationCatalogueFile(CInstallApp& app)
{
    const std::wstring path = app.m_strTempPath + L"INSTALL.INI";
    // The silent run works on the automatic-install catalogue; its queue is fitted to that one.
    bool queueInCopy = !(app.m_bSilent && Modes().CTOMode);
    if (!TakeFileLeftForResume(app, path)) {
        if (queueInCopy)
            ForgetQueue(app);  // no copy: nothing to place the queue in
        return;
    }
    bool loaded = ReadContinuationCatalogue(app.m_continuationCatalogue, app.m_bAuto);
    app.m_bResumed = true;
    app.m_bContinuationLoaded = true;
    if (!queueInCopy)
        return;
    if (!loaded) {
        ForgetQueue(app);  // the loader has told the user what is wrong with the copy
        return;
    }
    if (!PlaceQueueInCopy(app.m_arrContinue, app.m_continuationCatalogue)) {
        ForgetQueue(app);
        PromptString(MB_OK | MB_ICONWARNING, IDS_RESUME_REFUSED, path);
    }
}

void FitContinuationToCatalogue(CInstallApp& app, const CInstallObjectArray& catalogue)
{
    bool fits = std::all_of(app.m_arrContinue.begin(), app.m_arrContinue.end(),
                            [&](unsigned index) { return index < catalogue.GetSize(); });
    if (fits)
        return;
    app.m_arrContinue.clear();
    app.m_nContinueValue = 0;
}
