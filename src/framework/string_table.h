#pragma once
#include <windows.h>
#include <string>

// The text of a numbered string from the program's string table; empty when there is none.
std::wstring ResourceString(UINT id);
