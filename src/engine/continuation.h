#pragma once
// The continuation file carries an install run across a restart: CONTINUE.ST in the temporary
// folder holds the install queue (item indexes in install order) and the position to resume at,
// as UTF-16LE text without byte-order mark or line end: ",4,9,2,1" is the queue 4, 9, 2 resuming
// at position 1. A NUL ends that text for readers that read it as a string; after it the program
// keeps what its own resume needs and a check of the whole file.
#include "catalogue/install_object.h"
#include "engine/install_history.h"
#include "records/machine_record.h"
#include "records/queue_record.h"
#include "records/start_record.h"

#include <cstdint>
#include <string>

// What a run saves before every step that a restart may follow.
struct ResumeState {
    HistoryRun run = HistoryRun::Applications;  // the run that resumes
    IndexList queue;
    int position = 0;
    int inFlight = -1;        // the position whose installer has started and not ended, or -1
    IndexList interrupted;    // positions of items a cut came during, named at the run's end
    uint32_t copyCheck = 0;   // the custom run's catalogue copy, by its check line's value
};

std::wstring ContinueFilePath(const StartRecord& start);
std::wstring CatalogueCopyPath(const StartRecord& start);

// The part every reader reads: ",4,9,2,1".
std::wstring ContinueFileText(const IndexList& queue, int startPosition);
// The whole file: that part, a NUL, then "run=applications inflight=-1 interrupted=-
// copy=00000000 check=<CRC-32 of everything before it>".
std::wstring ContinueFileContents(const ResumeState& state);
// The contents back, when they are exactly what ContinueFileContents writes for a state whose
// queue names each index once and whose positions lie within it; false for anything else.
bool ParseContinueFileContents(const std::wstring& contents, ResumeState& state);

// Replaces the file whole (written aside, flushed, moved over). While it cannot be created the
// user is asked string 43 with Retry and Cancel. False when nothing was written (Cancel): the old
// file is then removed, so that a restart does not resume at a position the run has left.
bool WriteContinueFile(const StartRecord& start, const ResumeState& state);

// Start-up (continuation file and catalogue copy). Without "AUTO" both files are stale and are
// deleted unread. In automatic mode, when neither is there, nothing resumes (a fresh automatic
// run; the startup shortcut is deleted), unless the note of a run under way and the shortcut say
// the state was lost. Otherwise the files are left in place (the resumed run replaces them, and a
// cut before it has must find them again), start.m_bResumed is set and m_resumeRun names the run
// that wrote them, with m_arrContinue, m_nContinueValue, m_arrInterrupted and m_nCutDuring filled,
// or Refused with m_strResumeDamage saying which file is missing or damaged. An applications run's
// queue must fit `mainCatalogue`.
void ReadResumeState(StartRecord& start, QueueRecord& queue, const MachineRecord& machine,
                     const CInstallObjectArray& mainCatalogue);

// A run notes in the program's registry key that it is under way once its state is first saved,
// and forgets it once its state is gone at its end.
void NoteRunUnderWay(HistoryRun run);
void ForgetRunUnderWay();

// True when every queued index names an item of `catalogue`.
bool QueueFitsCatalogue(const QueueRecord& queue, const CInstallObjectArray& catalogue);

// Refuses the resume found at start-up, saying what was wrong with `path`.
void RefuseResumeState(QueueRecord& queue, UINT whatIsWrong, const std::wstring& path);
