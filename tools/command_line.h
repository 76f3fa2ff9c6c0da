#pragma once
// The CD's small programs take their arguments from the raw command line.

// The command line after the program's own name (quoted or not) and the blanks after it.
inline const wchar_t* ArgumentsAfterProgramName(const wchar_t* line)
{
    bool quoted = false;
    for (; *line && (quoted || (*line != L' ' && *line != L'\t')); ++line)
        if (*line == L'"')
            quoted = !quoted;
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}
