#pragma once
// The continuation file carries an install run across a restart: CONTINUE.ST in the temporary
// folder holds the install queue (item indexes in install order) and the position to resume at,
// as UTF-16LE text without byte-order mark or line end: ",4,9,2,1" is the queue 4, 9, 2 resuming
// at position 1.
#include "catalogue/install_object.h"

#include <string>

class CInstallApp;

std::wstring ContinueFilePath(const CInstallApp& app);
std::wstring ContinueFileText(const IndexList& queue, int startPosition);

// Writes app.m_arrContinue with `startPosition`. While the file cannot be created the user is
// asked string 43 with Retry and Cancel. False when nothing was written (Cancel): a file left by
// an earlier write is removed where possible, so that a restart then does not resume.
bool WriteContinueFile(const CInstallApp& app, int startPosition);

// Start-up: without "AUTO" a continuation file is stale and is deleted unread. In automatic mode a
// missing file deletes the startup shortcut; a present one sets m_bResumed, fills m_arrContinue and
// m_nContinueValue and is deleted. A file that holds no usable queue and position (no entry, an
// entry that is not a number, a negative number, a position beyond the queue) resumes with an
// empty queue at position 0: the run then has nothing left to install, rather than guessing at
// what was meant. The writer replaces the file whole, so a write cut short leaves the old one.
void ReadContinueFile(CInstallApp& app);

// Start-up in CBCD or CTO mode, where a system install run resumes on its catalogue copy
// m_strTempPath + "INSTALL.INI" (the loaders find the same temporary folder in CatalogueEnv()).
// Without "AUTO" the copy is stale and is deleted. In automatic mode a missing copy deletes the
// startup shortcut; a present one is loaded into m_continuationCatalogue and sets m_bResumed and
// m_bContinuationLoaded, even when the loader refused it (it has told the user). For the custom
// run, which works on the copy, the queue's positions are then found among the copy's sections
// (named by the writer's positions): a copy whose sections are not those positions (a section
// repeated, lost or removed, an item the loader left out) cannot place the queue, and the resume
// is refused with a message, with nothing left to install. The silent CTO run's queue is left for
// the catalogue that run works on.
void ReadContinuationCatalogueFile(CInstallApp& app);

// A resumed queue naming an item that `catalogue` does not have (the CD's catalogue changed, the
// file was damaged) is not trusted at all: it is emptied, with position 0, so the run installs
// nothing instead of the wrong items or failing on a missing one.
void FitContinuationToCatalogue(CInstallApp& app, const CInstallObjectArray& catalogue);
