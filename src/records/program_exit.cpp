/*
 * Keeps, in file-level state, the most serious way this start has ended so far and whether
 * restarts are left to the caller, and maps an end to its installer exit code and its log text and
 * back.
 */
#include "records/program_exit.h"

#include <initializer_list>

namespace {

ProgramEnd g_end = ProgramEnd::Done;
bool g_restartsLeftToCaller = false;

} // namespace

int ExitCodeOf(ProgramEnd end)
{
    switch (end) {
    case ProgramEnd::Done: return 0;
    case ProgramEnd::RestartDue: return 3010;
    case ProgramEnd::RestartStarted: return 1641;
    case ProgramEnd::Cancelled: return 1602;
    case ProgramEnd::Failed: return 1603;
    case ProgramEnd::AlreadyRunning: return 1618;
    }
    return 1603;
}

ProgramEnd ProgramEndOfExitCode(int exitCode)
{
    // Failed is left out of the search because it is also the answer for any unknown code; e.g.
    // 1641 gives RestartStarted, while 5 gives Failed.
    for (ProgramEnd end : {ProgramEnd::Done, ProgramEnd::RestartDue, ProgramEnd::RestartStarted, ProgramEnd::Cancelled,
                           ProgramEnd::AlreadyRunning})
        if (ExitCodeOf(end) == exitCode)
            return end;
    return ProgramEnd::Failed;
}

const wchar_t* ProgramEndText(ProgramEnd end)
{
    switch (end) {
    case ProgramEnd::Done: return L"done";
    case ProgramEnd::RestartDue: return L"done, a restart is needed";
    case ProgramEnd::RestartStarted: return L"a restart was started";
    case ProgramEnd::Cancelled: return L"cancelled by the user";
    case ProgramEnd::Failed: return L"failed";
    case ProgramEnd::AlreadyRunning: return L"another copy is running";
    }
    return L"failed";
}

// The enumerators are declared from the least to the most serious.
void NoteProgramEnd(ProgramEnd end)
{
    if (static_cast<int>(end) > static_cast<int>(g_end))
        g_end = end;
}

ProgramEnd NotedProgramEnd() { return g_end; }

void ForgetProgramEnd() { g_end = ProgramEnd::Done; }

void LeaveRestartsToCaller(bool leave) { g_restartsLeftToCaller = leave; }

bool RestartsLeftToCaller() { return g_restartsLeftToCaller; }

// The caller flag is read at the time of the call, so LeaveRestartsToCaller must be set first;
// ForgetProgramEnd does not clear that flag.
void NoteRestart() { NoteProgramEnd(g_restartsLeftToCaller ? ProgramEnd::RestartDue : ProgramEnd::RestartStarted); }
