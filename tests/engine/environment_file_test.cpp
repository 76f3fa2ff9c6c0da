/*
 * Tests that ApplyEnvironmentFile turns the set lines of the CD's BIN\CENV.BAT into variables of
 * this process, and that PrependBinToPath puts the CD's BIN folder at the front of PATH. The
 * fixture makes the CD folder with BIN and points the start record's CD root at it. Each test
 * writes the batch file and then checks the live environment. PATH is read when the fixture is
 * built and written back by its destructor, so a test that changes it does not affect later tests.
 */
#include "engine/environment_file.h"

#include "support/test_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>

namespace {

bool IsSet(const std::wstring& name)
{
    // A set variable, even an empty one, needs at least one character for its terminator, so only
    // a return of 0 together with ERROR_ENVVAR_NOT_FOUND counts as not set; the short-circuit
    // keeps a stale last error from being read after a nonzero return.
    return GetEnvironmentVariableW(name.c_str(), nullptr, 0) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

class EnvironmentFile : public ::testing::Test {
protected:
    EnvironmentFile()
    {
        CreateDirectoryW((cd / L"BIN").c_str(), nullptr);
        start.m_strCDRoot = cd.path();
    }
    // savedPath is initialised from the environment before the constructor body and before any
    // test body runs.
    ~EnvironmentFile() override { SetEnvironmentVariableW(L"PATH", savedPath.c_str()); }

    void WriteEnvironmentFile(const std::string& bytes) { WriteFileBytes(cd / L"BIN\\CENV.BAT", bytes); }

    StartRecord start;
    TempFolder cd{L"cd"};
    std::wstring savedPath = EnvironmentValue(L"PATH");
};

TEST_F(EnvironmentFile, SetLinesBecomeVariables)
{
    const std::wstring longName(100, L'N');
    const std::wstring longValue(300, L'v');
    const std::wstring padding = L"rem " + std::wstring(700, L'-') + L"\r\n";
    // Only lines that start with exactly "set " or "SET " count. The name keeps any blank before
    // "=", so "SET CENV_B = x" sets "CENV_B " to "x". Blanks before the value are dropped but
    // trailing ones are kept. An 8-bit file sets nothing. When a name is set by both forms, the
    // upper-case line wins.
    struct Case {
        const char* name;
        std::string file;
        std::map<std::wstring, std::wstring> expected;  // empty value: not set
    } cases[] = {
        {"lower case", Utf16Bytes(L"set CENV_A=1\r\n"), {{L"CENV_A", L"1"}}},
        {"upper case, blank before =", Utf16Bytes(L"SET CENV_B = x\r\n"), {{L"CENV_B ", L"x"}, {L"CENV_B", L""}}},
        {"mixed case is not a set line", Utf16Bytes(L"Set CENV_C=1\r\n"), {{L"CENV_C", L""}}},
        {"8-bit file", "set CENV_D=1\r\n", {{L"CENV_D", L""}}},
        {"blanks before name and value", Utf16Bytes(L"set    CENV_E=   two words \r\n"), {{L"CENV_E", L"two words "}}},
        {"last line without line end", Utf16Bytes(L"set CENV_F=1\r\nset CENV_G=last"),
         {{L"CENV_F", L"1"}, {L"CENV_G", L"last"}}},
        {"no =", Utf16Bytes(L"set CENV_H\r\nset CENV_I=i\n"), {{L"CENV_H", L""}, {L"CENV_I", L"i"}}},
        {"upper case applied last", Utf16Bytes(L"SET CENV_J=upper\r\nset CENV_J=lower\r\n"), {{L"CENV_J", L"upper"}}},
        {"long name and value taken whole", Utf16Bytes(L"set " + longName + L"=" + longValue + L"\r\n"),
         {{longName, longValue}}},
        {"far into a long file", Utf16Bytes(padding + L"set CENV_K=far\r\n"), {{L"CENV_K", L"far"}}},
    };
    // Every name a case may touch is cleared before the file is applied and again after the
    // checks, so a leftover from an earlier case cannot make an expectation pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& variable : c.expected)
            SetEnvironmentVariableW(variable.first.c_str(), nullptr);
        WriteEnvironmentFile(c.file);
        ApplyEnvironmentFile(start);
        for (const auto& variable : c.expected) {
            EXPECT_EQ(variable.second, EnvironmentValue(variable.first)) << variable.first;
            EXPECT_EQ(!variable.second.empty(), IsSet(variable.first)) << variable.first;
            SetEnvironmentVariableW(variable.first.c_str(), nullptr);
        }
    }
}

TEST_F(EnvironmentFile, EmptyValueRemovesTheVariableAsTheInterpreterDoes)
{
    SetEnvironmentVariableW(L"CENV_OLD", L"old");
    WriteEnvironmentFile(Utf16Bytes(L"set CENV_OLD=\r\n"));
    ApplyEnvironmentFile(start);
    EXPECT_FALSE(IsSet(L"CENV_OLD"));
}

// The whole environment block, variables separated by NULs.
std::wstring EnvironmentBlock()
{
    wchar_t* block = GetEnvironmentStringsW();
    const wchar_t* end = block;
    // The block is a run of NUL-terminated strings closed by an empty one; stepping over each
    // string and its NUL stops on that empty string, so the copy leaves out the closing NULs.
    while (*end)
        end += wcslen(end) + 1;
    std::wstring text(static_cast<const wchar_t*>(block), end);
    FreeEnvironmentStringsW(block);
    return text;
}

TEST_F(EnvironmentFile, FileWithoutSetLinesOrNoFileSetsNothing)
{
    // Comparing the whole block catches any variable the call adds, changes or removes, not only
    // the names in the file; the first call runs with no CENV.BAT present.
    const std::wstring before = EnvironmentBlock();
    ApplyEnvironmentFile(start);
    EXPECT_EQ(before, EnvironmentBlock());
    WriteEnvironmentFile(Utf16Bytes(L"@echo off\r\nrem The CD's environment\r\nSet CENV_MIXED=1\r\nset CENV_NO_VALUE\r\n"));
    ApplyEnvironmentFile(start);
    EXPECT_EQ(before, EnvironmentBlock());
}

TEST_F(EnvironmentFile, SearchPathStartsWithTheCDsToolFolder)
{
    // Longer than the 512 characters an old buffer held: kept whole.
    const std::wstring previous = L"C:\\windows\\system32;" + std::wstring(600, L'p');
    SetEnvironmentVariableW(L"PATH", previous.c_str());
    PrependBinToPath(start);
    // For a CD root X the expected PATH is "X\BIN;C:\windows\system32;" followed by the 600 'p's,
    // with nothing cut.
    EXPECT_EQ(cd.path() + L"\\BIN;" + previous, EnvironmentValue(L"PATH"));
}

} // namespace
