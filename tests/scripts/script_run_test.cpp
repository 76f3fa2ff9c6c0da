// The generated scripts run through Wine's own command interpreter, with stand-ins for the
// pre-boot environment's tools: the step counter (a program, as the script calls it without
// "call"), the item installer batch file and a CD folder. Wine's copy and xcopy refuse a "*.*"
// target, so the whole-folder and tool copies are checked by their bytes only.
#include "scripts/copy_install_script.h"
#include "scripts/preboot_scripts.h"
#include "script_test_support.h"
#include "support/test_files.h"
#include "support/window_driver.h"

#include <windows.h>

#include <map>

namespace {

// The pre-boot interpreter reads 8-bit text; the scripts hold ASCII only.
std::string EightBit(const std::string& utf16)
{
    std::string text;
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
        EXPECT_EQ(0, utf16[i + 1]) << "non-ASCII character in a script";
        text.push_back(utf16[i]);
    }
    return text;
}

// Sets environment variables for the child processes started meanwhile.
class ScopedEnvironment {
public:
    void Set(const std::wstring& name, const std::wstring& value)
    {
        wchar_t old[32767];
        DWORD length = GetEnvironmentVariableW(name.c_str(), old, 32767);
        saved_.emplace(name, length ? std::wstring(old, length) : std::wstring());
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
    }

private:
    std::map<std::wstring, std::wstring> saved_;
};

DWORD RunBatch(const std::wstring& script, const std::wstring& argument, const std::wstring& directory)
{
    StartedProgram batch(L"cmd.exe /c " + script + L" " + argument, directory, CREATE_NO_WINDOW);
    return batch.WaitForExit(60000).value_or(~0u);
}

void WriteTree(const std::wstring& root, const std::map<std::wstring, std::string>& files)
{
    for (const auto& [name, content] : files) {
        std::wstring path = root + L"\\" + name;
        for (size_t slash = path.find(L'\\', 3); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1))
            CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(path, content));
    }
}

CInstallObject& AddChosen(CInstallObjectArray& c, const wchar_t* title, int level, const wchar_t* autoPath)
{
    return AddItem(c, [&](CInstallObject& i) {
        i.Title = title;
        i.Level = level;
        i.AutoPath = autoPath;
        i.AutoCommand = std::wstring(title) + L".BAT";
        i.ManualDisk = L"1";
        i.MinimumSelected = true;
    });
}

class ScriptRun : public ScriptTest {
protected:
    void SetUp() override
    {
        tools = folder / L"TOOLS";
        CreateDirectoryW(tools.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(BuiltProgramPath(L"STEPCSTUB.EXE").c_str(), (tools + L"\\stepc.exe").c_str(), FALSE));
        // Logs each step; an item that restarts afterwards stores the next step and ends the
        // interpreter, as the machine's restart would (unless NORESTART is set).
        WriteTree(tools, {{L"ccom.bat", "@echo %sseq% %autocommand% %reboot%>> \"%CCOMLOG%\"\r\n"
                                        "@if not \"%reboot%\"==\"after\" goto :eof\r\n"
                                        "@if \"%NORESTART%\"==\"1\" goto :eof\r\n"
                                        "@set /a next=%sseq%+1\r\n"
                                        "@stepc -setn 1 %next%\r\n"
                                        "@exit\r\n"}});
        environment.Set(L"PATH", tools + L";" + SystemPath());
    }

    static std::wstring SystemPath()
    {
        wchar_t path[32767];
        DWORD length = GetEnvironmentVariableW(L"PATH", path, 32767);
        return std::wstring(path, length);
    }

    std::wstring ToEightBitScript(const std::wstring& generated, const wchar_t* name)
    {
        std::wstring script = folder / name;
        EXPECT_TRUE(WriteFileBytes(script, EightBit(ReadFileBytes(generated))));
        return script;
    }

    TempFolder folder;
    std::wstring tools;
    ScopedEnvironment environment;
};

} // namespace

TEST_F(ScriptRun, CopyInstallScriptStepsThroughRestartsThenCopiesFromTheCD)
{
    const std::wstring cd = folder / L"CD";
    const std::wstring temp = folder / L"T";
    const std::wstring argument = folder / L"ARG";
    WriteTree(cd, {{L"install.exe", "exe"},
                   {L"install.hlp", "hlp"},
                   {L"install.ini", "cd catalogue"},
                   {L"APP\\SETUP.BAT", "setup"},
                   {L"APP\\SUB\\DATA.TXT", "data"},
                   {L"APP\\UNLISTED.TXT", "not in AutoFiles"},
                   {L"DISK2\\D2.TXT", "disk 2"},
                   {L"NODISK\\N.TXT", "n"}});
    WriteTree(argument, {{L"install.ini", "diskette catalogue"}});
    environment.Set(L"CDDRV", cd);
    environment.Set(L"CCOMLOG", folder / L"ccom.log");

    CInstallObjectArray catalogue;
    catalogue.InstallVersion = L"1.07";
    catalogue.InstallStart = L"5";
    catalogue.TempInstallPath = temp;
    AddChosen(catalogue, L"THIRD", 3, L"");
    AddChosen(catalogue, L"FIRST", 1, L"");
    AddChosen(catalogue, L"SECOND", 2, L"").Reboot = RebootAfter;
    CInstallObject& copied = AddChosen(catalogue, L"COPIED", 5, L"APP");
    copied.AutoFiles = {L"SETUP.BAT", L"SUB\\DATA.TXT"};
    copied.AutoDisk = L"1";
    CInstallObject& second = AddChosen(catalogue, L"DISK2", 6, L"DISK2");
    second.AutoFiles = {L"D2.TXT"};
    second.ManualDisk = L"2";
    AddChosen(catalogue, L"NODISK", 7, L"NODISK").AutoFiles = {L"N.TXT"};
    ASSERT_EQ(1, WriteCopyInstallScript(catalogue, 0, 0, false));
    std::wstring script = ToEightBitScript(L"C:\\KTLXTMP\\COPYINST32.BAT", L"COPYINST.BAT");

    // First start with the counter at 0: falls into step 1, then step 2 restarts the machine.
    RunBatch(script, argument, folder.path());
    EXPECT_EQ("1 FIRST.BAT no\r\n2 SECOND.BAT after\r\n", ReadFileBytes(folder / L"ccom.log"));
    EXPECT_EQ("3", ReadFileBytes(tools + L"\\stepc.dat"));
    EXPECT_FALSE(PathExists(temp + L"\\install.exe"));

    // Wine's cmd clears ERRORLEVEL on every successful SET (DOS and Windows keep it in .BAT files),
    // so there the ladder that reads the counter back always lands on step 0 and a resume at step
    // 3 cannot be played. Play a start without restarts instead: every step in Level order, then
    // the counter reset and the copies.
    DeleteFileW((tools + L"\\stepc.dat").c_str());
    DeleteFileW((folder / L"ccom.log").c_str());
    environment.Set(L"NORESTART", L"1");
    EXPECT_EQ(0u, RunBatch(script, argument, folder.path()));
    EXPECT_EQ("1 FIRST.BAT no\r\n2 SECOND.BAT after\r\n3 THIRD.BAT no\r\n", ReadFileBytes(folder / L"ccom.log"));
    EXPECT_EQ("0", ReadFileBytes(tools + L"\\stepc.dat"));
    std::pair<const wchar_t*, std::string> copies[] = {
        {L"install.exe", "exe"},           {L"install.hlp", "hlp"},
        {L"install.ini", "diskette catalogue"}, {L"APP\\SETUP.BAT", "setup"},
        {L"APP\\SUB\\DATA.TXT", "data"},   {L"DISK2\\D2.TXT", "disk 2"},
    };
    for (const auto& [name, content] : copies)
        EXPECT_EQ(content, ReadFileBytes(temp + L"\\" + name));
    EXPECT_FALSE(PathExists(temp + L"\\APP\\UNLISTED.TXT"));
    EXPECT_TRUE(PathExists(temp + L"\\NODISK"));
    EXPECT_FALSE(PathExists(temp + L"\\NODISK\\N.TXT"));
}

TEST_F(ScriptRun, DetectionScriptListsTheItemsWhoseDetectionSucceeds)
{
    const std::wstring temp = folder / L"T";
    WriteTree(temp, {{L"F\\DETF.BAT", "@if exist F.MRK exit /b 0\r\n@exit /b 1\r\n"},
                     {L"F\\F.MRK", ""},
                     {L"M\\DETM.BAT", "@exit /b 1\r\n"},
                     {L"A\\DETA.BAT", "@if exist A.MRK exit /b 0\r\n@exit /b 1\r\n"},
                     {L"A\\A.MRK", ""},
                     {L"D\\DETD.BAT", "@echo ran> DYN.RAN\r\n@exit /b 0\r\n"}});
    ASSERT_TRUE(WriteFileBytes(L"C:\\NODETECT.LST", "stale\r\n"));

    CInstallObjectArray catalogue;
    catalogue.WINPE = true;
    catalogue.TempInstallPath = temp;
    struct {
        const wchar_t* title;
        const wchar_t* path;
        const wchar_t* command;
        int detect;
    } items[] = {{L"Found it", L"F", L"DETF.BAT", DetectModeStatic},
                 {L"Missing", L"M", L"DETM.BAT", DetectModeStatic},
                 {L"Dynamic", L"D", L"DETD.BAT", DetectModeDynamic},
                 {L"Also found", L"A", L"DETA.BAT", DetectModeStatic}};
    for (const auto& i : items) {
        CInstallObject& item = AddChosen(catalogue, i.title, 5, i.path);
        item.DetectCommand = i.command;
        item.Detect = i.detect;
    }
    ASSERT_EQ(1, WriteDetectionScript(catalogue, 0));
    std::wstring script = ToEightBitScript(L"C:\\KTLXTMP\\DETECT.BAT", L"DETECT.BAT");

    EXPECT_EQ(0u, RunBatch(script, L"", folder.path()));
    EXPECT_EQ("Found it\r\nAlso found\r\n", ReadFileBytes(L"C:\\NODETECT.LST"));
    EXPECT_FALSE(PathExists(temp + L"\\D\\DYN.RAN"));
    DeleteFileW(L"C:\\NODETECT.LST");
}
