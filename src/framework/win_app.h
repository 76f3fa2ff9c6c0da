#pragma once
// The application object's base: the framework state start-up reads, and the one entry into
// the program's own start-up operation.
#include <windows.h>
#include <string>

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The program's whole work; returning false ends the process without a message loop.
    virtual bool InitInstance() { return false; }

    // Work for the moments when the message queue is empty; `count` numbers the calls since the
    // last message. True asks for another call.
    virtual bool OnIdle(long /*count*/) { return false; }

    // The process exit code once InitInstance has returned, or after something thrown inside it
    // (`unexpectedError`) has been reported.
    virtual int ExitCode(bool unexpectedError) const { return unexpectedError ? 1 : 0; }

    // Fills the framework state from the running module and runs InitInstance. Nothing thrown
    // inside escapes: it is reported and ends the program. Returns the process exit code.
    int Run(HINSTANCE instance, const wchar_t* commandLine);

    // The application object constructed last; when it goes, the one before it is current again.
    static CWinApp* Current();

    HINSTANCE m_hInstance = nullptr;
    std::wstring m_strTitle;      // caption of every message box
    std::wstring m_strCmdLine;    // the text after the program name
    std::wstring m_strExeName;    // executable base name without extension
    std::wstring m_strHelpPath;   // executable path with the extension replaced by ".HLP"

private:
    CWinApp* m_previous;
};
