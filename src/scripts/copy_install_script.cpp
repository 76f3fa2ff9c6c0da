/*
 * Writes COPYINST32.BAT into the work folder, line by line through a GeneratedFile. A Templates
 * set supplies the DOS-style or WinPE spelling of the lines that differ. CopyInstallScript::Write
 * emits the parts in a fixed order: the header, then the numbered steps for early items when the
 * catalogue is in stepped mode, then folder creation, the program files, the stage files, the tool
 * patterns, and last the later items' files disk by disk. A CopyPlan, gathered once from the
 * catalogue, supplies the folders, tool patterns and file list for the copy part. Whether an item
 * is early or later depends only on its Level against the start level.
 */
#include "scripts/copy_install_script.h"

#include "framework/string_table.h"
#include "framework/text.h"
#include "resources/string_ids.h"
#include "scripts/generated_file.h"
#include "scripts/script_rules.h"

#include <algorithm>
#include <set>

namespace {

// The lines in which the DOS-style and the WinPE scripts differ.
struct Templates {
    // readCounter, endOfSteps and installerCall go out through Put as they stand. The other lines
    // pass through Format, which is why their literal percent signs are doubled.
    const wchar_t* readCounter;
    const wchar_t* setCounter;
    const wchar_t* endOfSteps;
    const wchar_t* folderCopy;
    const wchar_t* makeFolder;
    const wchar_t* networkConfig;
    const wchar_t* setupBatch;
    const wchar_t* installerCall;
    bool winPE;
};

// Paths go into the md and copy lines unquoted here, unlike the WinPE lines.
const Templates kDosTemplates = {
    L"stepc -chkn 1\r\n",
    L"stepc -setn 1 %d\r\n",
    L"\r\n:End\r\nstepc -rstn 1 0\r\n",
    L"xcopy %%CDDRV%%\\%s*.* %s\\%s*.* /e /y\r\n",
    L"md %s\r\n",
    L"if exist %%CDDRV%%\\lanprep.ini copy %%CDDRV%%\\lanprep.ini %s /y\r\n",
    L"if exist %%CDDRV%%\\auto1\\setup.bat copy %%CDDRV%%\\auto1\\setup.bat %%RDRV%% /y\r\n",
    L"call ccom\r\n",
    false,
};

// The WinPE lines call the 32-bit tools, take xcopy from the RAM drive's BIN folder and quote the
// paths. The network-configuration copy is written as a remark, so it does nothing.
const Templates kWinPETemplates = {
    L"stepc32 -chkn 1\r\n",
    L"stepc32 -setn 1 %d\r\n",
    L"\r\n:End\r\nstepc32 -rstn 1 0\r\n",
    L"%%RMDRIVE%%\\BIN\\xcopy.exe \"%%CDDRV%%\\%s*.*\" \"%s\\%s*.*\" /e /y\r\n",
    L"md \"%s\"\r\n",
    L"rem if exist %%CDDRV%%\\lanprep.ini copy %%CDDRV%%\\lanprep.ini %s /y\r\n",
    L"if exist %%CDDRV%%\\auto1\\setup32.bat copy %%CDDRV%%\\auto1\\setup32.bat %%RDRV%% /y\r\n",
    L"call ccom32\r\n",
    true,
};

// Put without Format, so the single percent signs reach the script as written. Together the pieces
// set the drive variables, run the environment script and extend PATH.
const wchar_t* const kWinPEHeader[] = {
    L"\r\nset FDIMG=A:\r\n",
    L"\r\nset RMDRIVE=Z:\r\n",
    L"\r\nset CDDRV=%SystemDrive%\r\n",
    L"\r\n@rem\r\n@rem Get env\r\n@rem\r\ncall %RMDRIVE%\\bin\\cenv32\r\n",
    L"\r\nset WR_STEPC.DB=0\r\n",
    L"\r\n@rem\r\n@rem set path\r\n",
    L"\r\nPATH=%path%;%SYSDRIVE%;%SYSDRIVE%BIN;Z:;Z:\\I386\\SYSTEM32;Z:\\BIN\r\n",
};

// Cleared once the steps are done, so the copy phase and later scripts start clean.
const wchar_t* const kStepVariables[] = {L"sseq",     L"auto",        L"cmodels",    L"reboot",
                                         L"detect",   L"detectcommand", L"autopath", L"autocommand",
                                         L"manualpath", L"manualcommand"};

const wchar_t kScriptName[] = L"\\COPYINST32.BAT";
const wchar_t kSetVariable[] = L"@set %s=%s\r\n";

// The comparison ignores case, so the first spelling seen is kept and a later one that differs
// only in case is dropped.
void AddUnique(StringList& list, const std::wstring& entry)
{
    if (std::none_of(list.begin(), list.end(), [&](const std::wstring& e) { return EqualNoCase(e, entry); }))
        list.push_back(entry);
}

// A file of the install file list: its path on the CD (a trailing backslash means a whole folder)
// and the disk it is on.
struct InstallFile {
    std::wstring cdPath;
    std::wstring disk;
};

// What the later items (Level at or above the start level) need copied.
struct CopyPlan {
    std::vector<InstallFile> files;
    StringList folders;  // in the order found, duplicates allowed
    StringList toolPatterns;

    // Ignoring case, two items that name the same CD file copy it once, and the first item's disk
    // wins.
    bool HasFile(const std::wstring& cdPath) const
    {
        return std::any_of(files.begin(), files.end(),
                           [&](const InstallFile& f) { return EqualNoCase(f.cdPath, cdPath); });
    }

    void AddItem(const CInstallObject& item, const std::wstring& temp)
    {
        if (!item.AutoPath.empty())
            folders.push_back(temp + L"\\" + item.AutoPath);
        // A manual disk reading 2 or more overrides the automatic disk. "1", "0" or unreadable
        // text falls back to AutoDisk.
        std::wstring disk = DecimalValue(item.ManualDisk) >= 2 ? item.ManualDisk : item.AutoDisk;
        for (const std::wstring& file : item.AutoFiles) {
            bool wholeFolder = file == L"\\";
            std::wstring cdPath = item.AutoPath + L"\\" + (wholeFolder ? L"" : file);
            if (!HasFile(cdPath))
                files.push_back({cdPath, disk});
            // Take temp C:\KTLXTMP, AutoPath drv and file sub\a.inf: cdPath is drv\sub\a.inf, and
            // the folder C:\KTLXTMP\drv\sub is added.
            size_t slash = file.rfind(L'\\');
            if (!wholeFolder && slash != std::wstring::npos)
                folders.push_back(temp + L"\\" + item.AutoPath + L"\\" + file.substr(0, slash));
        }
        if (!item.AutoToolName.empty()) {
            // bin\tool.exe gives the pattern bin\*.* and the folder temp\bin. tool.exe gives *.*
            // and no folder. \tool.exe (slash at 0) gives \*.* and no folder.
            size_t slash = item.AutoToolName.rfind(L'\\');
            bool inFolder = slash != std::wstring::npos;
            AddUnique(toolPatterns, (inFolder ? item.AutoToolName.substr(0, slash + 1) : L"") + L"*.*");
            if (inFolder && slash > 0)
                folders.push_back(temp + L"\\" + item.AutoToolName.substr(0, slash));
        }
    }

    // Every folder with each of its parents, parents first; a drive root is never one of them.
    StringList DirectoryList() const
    {
        StringList directories;
        for (const std::wstring& folder : folders) {
            // Starting at index 3 skips a root such as C:\. For C:\KTLXTMP\drv\sub, this adds
            // C:\KTLXTMP, then C:\KTLXTMP\drv, then the folder itself, so each md runs after its
            // parent's.
            for (size_t i = 3; i < folder.size(); ++i)
                if (folder[i] == L'\\')
                    AddUnique(directories, folder.substr(0, i));
            if (!folder.empty() && folder.back() != L'\\')
                AddUnique(directories, folder);
        }
        return directories;
    }
};

// The disks from 1 on that hold files, in ascending order. Disks without files would write
// nothing, and counting up to a label that reads as a huge number would keep the writer busy for hours.
std::set<int> DisksInUse(const std::vector<InstallFile>& files)
{
    std::set<int> disks;
    for (const InstallFile& f : files)
        if (DecimalValue(f.disk) >= 1)
            disks.insert(DecimalValue(f.disk));
    return disks;
}

// A 32-bit step runs the WinPE twin of the item's command from the RAM drive's base folder.
std::wstring WinPECommand(std::wstring command)
{
    if (command.empty())
        return command;
    size_t dot = command.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0)
        command += L"32";
    else
        command.insert(dot, L"32");
    return L"%RMDRIVE%\\base\\" + command;
}

std::wstring QuotedModels(const StringList& models)
{
    std::wstring quoted;
    for (size_t i = 0; i < models.size(); ++i)
        quoted += (i ? L" \"" : L"\"") + models[i] + L"\"";
    return quoted;
}

class CopyInstallScript {
public:
    CopyInstallScript(GeneratedFile& file, const CInstallObjectArray& catalogue, int factoryFilter,
                      const Templates& templates, bool customMode)
        : file_(file), c_(catalogue), factoryFilter_(factoryFilter), t_(templates), customMode_(customMode),
          temp_(catalogue.TempInstallPath), startLevel_(StartLevel(catalogue))
    {
    }

    void Write()
    {
        Put(L"@echo off\r\n");
        if (t_.winPE)
            for (const wchar_t* piece : kWinPEHeader)
                Put(piece);
        Put(L"if .%TOOLPATH%==. set TOOLPATH=%CDDRV%\r\n");
        if (IsSteppedMode(c_))
            WriteSteps();
        Put(Format(L"echo %s\r\n", ResourceString(IDS_SCRIPT_COPYING_FILES)));
        CopyPlan plan = Plan();
        WriteFolders(plan.DirectoryList());
        WriteFixedCopies();
        WriteStageCopies();
        for (const std::wstring& pattern : plan.toolPatterns)
            Put(Format(L"copy %%TOOLPATH%%\\%s %s\\%s /y > nul\r\n", pattern, temp_, pattern));
        WriteFileCopies(plan.files);
    }

private:
    void Put(const std::wstring& piece) { file_.Write(piece); }

    bool IsEarly(const CInstallObject& item) const { return item.Level < startLevel_; }

    CopyPlan Plan() const
    {
        CopyPlan plan;
        for (size_t i = 0; i < c_.GetSize(); ++i) {
            const CInstallObject& item = c_.GetAt(i);
            // Early items are left out of the copies in either mode.
            if (IsChosenForInstall(item, factoryFilter_) && !IsEarly(item))
                plan.AddItem(item, temp_);
        }
        for (const std::wstring* path : {&c_.BootDiskettePath, &c_.PreInstallPath, &c_.PostInstallPath})
            if (!path->empty())
                plan.folders.push_back(temp_ + L"\\" + *path);
        return plan;
    }

    // The early items in install order: by Level, equal levels in catalogue order.
    std::vector<const CInstallObject*> StepItems() const
    {
        std::vector<const CInstallObject*> steps;
        for (size_t i = 0; i < c_.GetSize(); ++i) {
            const CInstallObject& item = c_.GetAt(i);
            // An OS item gets a step even when it was not chosen.
            if ((IsChosenForInstall(item, factoryFilter_) || item.OS) && IsEarly(item))
                steps.push_back(&item);
        }
        // stable_sort keeps catalogue order among equal Levels, so the step numbering is
        // repeatable.
        std::stable_sort(steps.begin(), steps.end(),
                         [](const CInstallObject* a, const CInstallObject* b) { return a->Level < b->Level; });
        return steps;
    }

    // The chosen early items; an OS item that was not chosen is stepped but not counted.
    int CountedSteps() const
    {
        int count = 0;
        for (size_t i = 0; i < c_.GetSize(); ++i)
            if (IsChosenForInstall(c_.GetAt(i), factoryFilter_) && IsEarly(c_.GetAt(i)))
                ++count;
        return count;
    }

    // The counter survives restarts: read it, reset it, and jump to the step it names.
    void WriteSteps()
    {
        // Example with 2 counted steps: dispatched is 3 and the errorlevel lines run from 0 to 3.
        // "if errorlevel n" holds for any code of n or more, so sseq ends as the counter capped at
        // 3. A counter of 2 jumps to SSeq2, while 0 matches no goto and runs on into the first
        // step.
        int dispatched = CountedSteps() + 1;
        Put(L"if .%auto%==. set auto=true\r\n");
        Put(t_.readCounter);
        for (int i = 0; i <= dispatched; ++i)
            Put(Format(L"if errorlevel %d  set sseq=%d\r\n", i, i));
        // The counter is zeroed right after it is read. goto SSeq finds the :Sseq labels because
        // batch labels ignore case.
        Put(Format(t_.setCounter, 0));
        for (int j = 1; j <= dispatched; ++j)
            Put(Format(L"if %%sseq%%==%d goto SSeq%d\r\n", j, j));
        int k = 0;
        for (const CInstallObject* item : StepItems())
            WriteStep(++k, *item);
        Put(t_.endOfSteps);
        for (const wchar_t* name : kStepVariables)
            Put(Format(kSetVariable, name, L""));
        Put(L"\r\n");
    }

    void WriteStep(int k, const CInstallObject& item)
    {
        const bool os = item.OS;
        // An OS item installs through its manual command and path, placed in the auto slots with
        // the manual slots left empty. Other items pass both pairs on.
        std::wstring command = os ? item.ManualCommand : item.AutoCommand;
        Put(Format(L"\r\n:Sseq%d\r\n", k));
        Set(L"sseq", Format(L"%d", k));
        Set(L"cmodels", QuotedModels(item.Models));
        Set(L"reboot", RebootWord(item.Reboot));
        Set(L"detect", DetectWord(item.Detect));
        Set(L"detectcommand", item.DetectCommand);
        Set(L"autopath", os ? item.ManualPath : item.AutoPath);
        Set(L"autocommand", t_.winPE ? WinPECommand(command) : command);
        Set(L"manualpath", os ? L"" : item.ManualPath);
        Set(L"manualcommand", os ? L"" : item.ManualCommand);
        Put(t_.installerCall);
    }

    void Set(const wchar_t* name, const std::wstring& value) { Put(Format(kSetVariable, name, value)); }

    void WriteFolders(const StringList& folders)
    {
        // Only the first directory, the topmost one below the drive root, is guarded with "if not
        // exist". The rest use the template's plain md.
        for (size_t i = 0; i < folders.size(); ++i)
            Put(i == 0 ? Format(L"if not exist \"%s\\*.*\" md \"%s\"\r\n", folders[i], folders[i])
                       : Format(t_.makeFolder, folders[i]));
    }

    void WriteFixedCopies()
    {
        Put(Format(L"copy %%CDDRV%%\\install.exe %s /y\r\n", temp_));
        Put(Format(L"copy %%CDDRV%%\\install.hlp %s /y\r\n", temp_));
        Put(Format(L"if exist %%CDDRV%%\\qfwcore.sys copy %%CDDRV%%\\qfwcore.sys %s /y\r\n", temp_));
        Put(Format(L"if exist %%CDDRV%%\\qfwcore.vxd copy %%CDDRV%%\\qfwcore.vxd %s /y\r\n", temp_));
        Put(Format(L"if exist %%CDDRV%%\\shellrun.exe copy %%CDDRV%%\\shellrun.exe %s /y\r\n", temp_));
        // In custom mode neither INSTALL.INI copy is written: not the CD's, nor the one from the
        // folder given as the script's first argument.
        if (!customMode_)
            Put(Format(L"copy %%CDDRV%%\\install.ini %s /y\r\n", temp_));
        Put(Format(L"if exist %%CDDRV%%\\lanprep.exe copy %%CDDRV%%\\lanprep.exe %s /y\r\n", temp_));
        Put(Format(L"if exist %%CDDRV%%\\lanprep.hlp copy %%CDDRV%%\\lanprep.hlp %s /y\r\n", temp_));
        Put(Format(t_.networkConfig, temp_));
        if (!customMode_)
            Put(Format(L"if exist %%1\\install.ini copy %%1\\install.ini %s /y\r\n", temp_));
        Put(Format(t_.setupBatch));
        Put(Format(L"if exist %%CDDRV%%\\auto1\\qbootk.sys copy %%CDDRV%%\\auto1\\qbootk.sys %s\\auto1 /y\r\n", temp_));
        Put(Format(L"if exist %%CDDRV%%\\disk.%s copy %%CDDRV%%\\disk.%s %s /y\r\n", L"1", L"1", temp_));
    }

    void WriteStageCopies()
    {
        // A stage's files are copied only when that stage has a command. They go to temp\path,
        // mirroring the CD folder.
        WriteStageCopies(c_.BootDisketteCommand, c_.BootDiskettePath, c_.BootDisketteFiles);
        WriteStageCopies(c_.PreInstallCommand, c_.PreInstallPath, c_.PreInstallFiles);
        WriteStageCopies(c_.PostInstallCommand, c_.PostInstallPath, c_.PostInstallFiles);
    }

    void WriteStageCopies(const std::wstring& command, const std::wstring& path, const StringList& files)
    {
        if (command.empty())
            return;
        for (const std::wstring& f : files)
            Put(Format(L"if exist %%CDDRV%%\\%s\\%s copy %%CDDRV%%\\%s\\%s %s\\%s /y\r\n", path, f, path, f, temp_,
                       path));
    }

    // Disk by disk; a file whose disk reads as 0 belongs to no disk and is not copied. The
    // ":Insert" labels mark where the pre-boot environment changes disks.
    void WriteFileCopies(const std::vector<InstallFile>& files)
    {
        // Example with files on disks 1, 1 and 2 (indices 0 to 2): disk 1 copies indices 0 and 1
        // with no label, disk 2 writes :Insert2 before index 2, and the end adds :Insert3.
        std::wstring currentDisk = L"1";
        int copied = 0;
        const int total = static_cast<int>(files.size());
        for (int disk : DisksInUse(files)) {
            bool firstOfDisk = true;
            for (int index = 0; index < total; ++index) {
                const InstallFile& file = files[index];
                if (DecimalValue(file.disk) != disk)
                    continue;
                // Disk 1 counts as present from the start, so only disks 2 and up get a label,
                // named by the index of their first file.
                if (firstOfDisk && disk >= 2) {
                    Put(Format(L":Insert%i\r\n", index));
                    currentDisk = file.disk;
                }
                firstOfDisk = false;
                WriteFileCopy(file.cdPath);
                Put(Format(L"echo %s\r\n", Format(ResourceString(IDS_SCRIPT_FILES_COPIED), ++copied, total)));
            }
        }
        // currentDisk changes only when a disk of 2 or more had files, and only then does a
        // closing label follow.
        if (currentDisk != L"1")
            Put(Format(L":Insert%i\r\n", total));
    }

    void WriteFileCopy(const std::wstring& cdPath)
    {
        bool wholeFolder = !cdPath.empty() && cdPath.back() == L'\\';
        Put(Format(wholeFolder ? t_.folderCopy : L"copy %%CDDRV%%\\%s %s\\%s /y > nul\r\n", cdPath, temp_, cdPath));
    }

    GeneratedFile& file_;
    const CInstallObjectArray& c_;
    const int factoryFilter_;
    const Templates& t_;
    const bool customMode_;
    const std::wstring temp_;
    const int startLevel_;
};

// The callers go on to prepare the medium at once: give the file system up to ten seconds to show
// the new file.
void WaitUntilVisible(const std::wstring& path)
{
    // Checks at most ten times with a second between checks. It returns once the file is seen, or
    // quietly after the last check.
    for (int attempt = 0; attempt < 10 && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; ++attempt)
        Sleep(1000);
}

} // namespace

int WriteCopyInstallScript(const CInstallObjectArray& catalogue, int factoryFilter, int bitness, bool customSwitch)
{
    // Any other bitness returns 0 before anything is opened, so no file is created.
    if (bitness != 0 && bitness != 32)
        return 0;
    const std::wstring path = WorkFolder() + kScriptName;
    GeneratedFile file;
    // Returns 0 only when the user cancels the prompt. Failed writes after that still give 1.
    if (!file.Open(path))
        return 0;
    CopyInstallScript(file, catalogue, factoryFilter, bitness == 32 ? kWinPETemplates : kDosTemplates, customSwitch)
        .Write();
    file.Close();
    WaitUntilVisible(path);
    return 1;
}
