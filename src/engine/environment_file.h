#pragma once
// The environment the CD's programs expect: its tool folder on the search path, and the variables
// its "\BIN\CENV.BAT" sets. Both apply to this process and to every program it starts.
#include "records/start_record.h"

#include <string>

// The variable's whole value; empty when it is not set.
std::wstring EnvironmentValue(const std::wstring& name);

// PATH = <CD root>\BIN; followed by the previous PATH.
void PrependBinToPath(const StartRecord& start);

// Applies the "set NAME=value" lines of <CD root>\BIN\CENV.BAT, a UTF-16LE file: first every
// lower-case "set ", then every upper-case "SET " (other spellings are not recognised). The name
// runs from after the blanks to "=" (blanks before "=" belong to it), the value from after "=" and
// its blanks to the line end or the end of the file. Names and values are taken whole, and an empty
// value removes the variable, as the command interpreter does. A missing file sets nothing.
void ApplyEnvironmentFile(const StartRecord& start);
