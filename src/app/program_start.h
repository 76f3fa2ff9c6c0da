#pragma once
#include <string>

// Starts a program shown, without waiting for it. `arguments` is appended to the quoted path
// as it stands (it carries its own leading blank).
bool StartProgram(const std::wstring& path, const std::wstring& arguments);
