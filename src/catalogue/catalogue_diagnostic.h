#pragma once
// What a catalogue load reports when a value is wrong: the message number, where it stands in
// the file and the text the message box shows. The loaders hand each one to the reporter in
// force; the program's own shows it as a message box and the load ends, a checker collects them
// and lets the load go on to find the rest.
#include "catalogue/profile_reader.h"

#include <windows.h>

#include <string>

struct CatalogueDiagnostic {
    UINT id = 0;                 // string-table number of the message
    std::wstring section;        // for the messages that name a section and a key
    std::wstring key;
    TextLocation location;       // the value at fault, else its section's header; line 0: the whole file
    std::wstring text;           // the message box's text
    bool endsLoad = true;        // false for the CTO filters' messages, after which the load goes on
};

// Takes a diagnostic; true lets the load go on past it (the key keeps what it could be read as).
using CatalogueReporter = bool (*)(const CatalogueDiagnostic&);

// The reporter in force; ShowCatalogueDiagnostic unless a checker swapped in its own.
CatalogueReporter& CatalogueDiagnostics();

// The program's reporter: the message box (exclamation icon, OK), and the load ends.
bool ShowCatalogueDiagnostic(const CatalogueDiagnostic& diagnostic);

// Hands `diagnostic` to the reporter in force and gives its answer; the messages that stop the
// load whatever the reporter says (no file, no section names) ignore the answer.
bool ReportCatalogue(const CatalogueDiagnostic& diagnostic);
