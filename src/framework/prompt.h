#pragma once
// Every message box of the program goes through here: captioned with the application title,
// shown by the replaceable message-box call so tests can script the answers.
#include "framework/format.h"
#include "framework/string_table.h"
#include <windows.h>
#include <string>

int Prompt(const std::wstring& text, UINT type);

// Tells the user about an exception that reached the edge of a window procedure or the entry point.
void PromptUnexpectedError(const char* what);

// Formats string-table entry `id` with `args` and shows it.
template <typename... Args>
int PromptString(UINT type, UINT id, const Args&... args)
{
    return Prompt(Format(ResourceString(id), args...), type);
}
