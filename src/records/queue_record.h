#pragma once
// The install queue of the run, the catalogues it indexes, and what start-up found of an
// interrupted run to resume.
#include "catalogue/install_object.h"

#include <string>
#include <vector>

// The run an automatic start resumes: the one whose state it found, or none to resume, or a
// resume refused because that state is damaged or incomplete.
enum class ResumeRun { None, Applications, Custom, Silent, Refused };
// How the install run of this start ended.
enum class RunOutcome { NothingRun, Completed, StoppedByUser, GaveUp, ResumeRefused, Restarting };

struct QueueRecord {
    std::vector<unsigned> m_arrContinue;       // catalogue indexes in install order
    int m_nContinueValue = 0;                  // the position the run goes on at
    CInstallObjectArray m_continuationCatalogue;
    bool m_bContinuationLoaded = false;
    CInstallObjectArray m_autoInstallCatalogue;
    ResumeRun m_resumeRun = ResumeRun::None;
    std::wstring m_strResumeDamage;            // what made the resume refused, for the message
    std::vector<unsigned> m_arrInterrupted;    // queue positions of items a cut came during
    int m_nCutDuring = -1;                     // the one of them the last cut came during, or -1
    RunOutcome m_runOutcome = RunOutcome::NothingRun;
};
