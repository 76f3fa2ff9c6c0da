#include "app/continuation.h"

#include "app/install_app.h"
#include "app/startup_shortcut.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/value_readers.h"
#include "engine/file_tree.h"
#include "framework/files.h"
#include "framework/format.h"
#include "scripts/generated_file.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>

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
    if (!ParseDecimal(entries.back(), number) || number < 0)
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
    if (!file.Open(path)) {
        // A file from an earlier write would resume at a position the run has left behind.
        DeleteFileW(path.c_str());
        return false;
    }
    bool complete = file.Write(ContinueFileText(app.m_arrContinue, startPosition));
    file.Close();
    // A queue cut short would resume at the wrong item; no file resumes nothing.
    if (!complete)
        DeleteFileW(path.c_str());
    return complete;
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
    if (!TakeFileLeftForResume(app, app.m_strTempPath + L"INSTALL.INI"))
        return;
    ReadContinuationCatalogue(app.m_continuationCatalogue, app.m_bAuto);
    app.m_bResumed = true;
    app.m_bContinuationLoaded = true;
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
