// A stand-in installer for tests and the sample CD. Its behaviour is set by options, read from the
// environment variable TESTINST_OPTIONS and then from the command line (a later option wins), so
// that it can also stand in for programs whose command line is fixed:
//   /exit=N          ends with exit code N (default 0)
//   /run=MS          keeps running MS milliseconds (default 0)
//   /marker=PATH     writes PATH when it starts: UTF-16LE lines "CommandLine=<as received>",
//                    "Folder=<current folder>" and "Show=<show mode it was started with, or -1>"
//   /window[=TITLE]  shows a window titled TITLE (default "Test installer") while it runs
//   /log=PATH        appends the line "start NAME" to PATH when it starts and "end NAME" when it
//                    ends (8-bit text), so that the order of several runs can be checked
//   /name=NAME       the name in those lines (default "-")
// Other arguments are ignored, as an installer's own switches would be.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

namespace {

struct Options {
    int exitCode = 0;
    DWORD runMilliseconds = 0;
    std::wstring marker;
    bool window = false;
    std::wstring windowTitle = L"Test installer";
    std::wstring log;
    std::wstring name = L"-";
};

bool TakeValue(const std::wstring& argument, const wchar_t* name, std::wstring& value)
{
    size_t length = wcslen(name);
    if (_wcsnicmp(argument.c_str(), name, length) != 0)
        return false;
    value = argument.substr(length);
    return true;
}

void ApplyArgument(const std::wstring& argument, Options& options)
{
    std::wstring value;
    if (TakeValue(argument, L"/exit=", value))
        options.exitCode = _wtoi(value.c_str());
    else if (TakeValue(argument, L"/run=", value))
        options.runMilliseconds = static_cast<DWORD>(_wtoi(value.c_str()));
    else if (TakeValue(argument, L"/marker=", value))
        options.marker = value;
    else if (TakeValue(argument, L"/log=", value))
        options.log = value;
    else if (TakeValue(argument, L"/name=", value))
        options.name = value;
    else if (TakeValue(argument, L"/window", value)) {
        options.window = true;
        if (value.size() > 1 && value[0] == L'=')
            options.windowTitle = value.substr(1);
    }
}

// `line` holds arguments only; a placeholder program name lets the system split it.
void ApplyArguments(const std::wstring& line, bool startsWithProgramName, Options& options)
{
    std::wstring toSplit = startsWithProgramName ? line : L"x " + line;
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(toSplit.c_str(), &count);
    if (!arguments)
        return;
    for (int i = 1; i < count; ++i)
        ApplyArgument(arguments[i], options);
    LocalFree(arguments);
}

// The folder a record goes to may not exist yet on a fresh machine.
void CreateFolderOf(const std::wstring& path)
{
    size_t separator = path.find_last_of(L"\\/");
    if (separator != std::wstring::npos && separator > 2)
        SHCreateDirectoryExW(nullptr, path.substr(0, separator).c_str(), nullptr);
}

void WriteMarker(const std::wstring& path)
{
    CreateFolderOf(path);
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    STARTUPINFOW startup = {};
    GetStartupInfoW(&startup);
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    std::wstring text = std::wstring(L"CommandLine=") + GetCommandLineW() + L"\r\nFolder=" + folder +
                        L"\r\nShow=" + std::to_wstring(show) + L"\r\n";
    // Written aside and moved into place, so that a waiting test never reads half a marker.
    std::wstring part = path + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// One write per line on a file opened for appending: lines of programs that run one after the
// other, or are killed half-way, never mix.
void AppendLogLine(const Options& options, const wchar_t* event)
{
    if (options.log.empty())
        return;
    CreateFolderOf(options.log);
    HANDLE file = CreateFileW(options.log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::wstring line = std::wstring(event) + L" " + options.name + L"\r\n";
    std::string bytes(line.begin(), line.end());
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER || message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        wchar_t title[256] = {};
        GetWindowTextW(window, title, 256);
        DrawTextW(dc, title, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RunWithWindow(HINSTANCE instance, const Options& options)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"CorvaneTestInstaller";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(windowClass.lpszClassName, options.windowTitle.c_str(), WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 320, 160, nullptr, nullptr, instance, nullptr);
    if (!window)
        return;
    ShowWindow(window, SW_SHOWDEFAULT);  // as the starting program asked
    SetTimer(window, 1, options.runMilliseconds, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    Options options;
    wchar_t fromEnvironment[4096] = {};
    if (GetEnvironmentVariableW(L"TESTINST_OPTIONS", fromEnvironment, 4096) < 4096)
        ApplyArguments(fromEnvironment, false, options);
    ApplyArguments(GetCommandLineW(), true, options);
    if (!options.marker.empty())
        WriteMarker(options.marker);
    AppendLogLine(options, L"start");
    if (options.window)
        RunWithWindow(instance, options);
    else
        Sleep(options.runMilliseconds);
    AppendLogLine(options, L"end");
    return options.exitCode;
}
