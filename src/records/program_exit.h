#pragma once
// How this start of the program ended, as the exit code tells a deployment engine. Each way of
// ending is noted where it happens; when a start notes several, the most serious one is the
// exit code (a failure outweighs a stop, a stop a restart, a restart a plain end).
enum class ProgramEnd { Done, RestartDue, RestartStarted, Cancelled, Failed, AlreadyRunning };

// The common installer codes: 0, 3010, 1641, 1602, 1603, 1618.
int ExitCodeOf(ProgramEnd end);
// The end a code names; a code of none of them is a failure.
ProgramEnd ProgramEndOfExitCode(int exitCode);
// A few words for the run log's last line.
const wchar_t* ProgramEndText(ProgramEnd end);

void NoteProgramEnd(ProgramEnd end);
ProgramEnd NotedProgramEnd();
// A start that notes nothing ends done.
void ForgetProgramEnd();

// Under /NORESTART whoever started the program restarts the machine: a restart the run needs is
// then due rather than started.
void LeaveRestartsToCaller(bool leave);
bool RestartsLeftToCaller();
// The run needs a restart to go on or to finish, and has asked for it (or left it to the caller).
void NoteRestart();
