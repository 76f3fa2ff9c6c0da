/*
 * Points a COM class's in-process server at the built testwmi.dll for the life of the object, and
 * gives it a machine profile whose Provider section names a call log. The constructor saves the
 * previous server path before overwriting it. The destructor restores that path, or deletes the
 * key when none existed. `Calls` returns the log the DLL wrote.
 */
#include "test_wmi_registration.h"

#include <windows.h>

namespace {

// A 32-bit process sees the class through the Wow6432Node view, as the installer does.
const wchar_t kClassKey[] = L"Software\\Classes\\CLSID\\{CB8555CC-9128-11D1-AD9B-00C04FD8FDFF}";
// The default value of this key holds the DLL path that `RegisterServer` sets and the destructor
// restores.
const wchar_t kServerKey[] = L"Software\\Classes\\CLSID\\{CB8555CC-9128-11D1-AD9B-00C04FD8FDFF}\\InprocServer32";

bool ReadDefault(const wchar_t* keyPath, std::wstring& value)
{
    wchar_t buffer[MAX_PATH] = {};
    // One character is held back, so the zero-filled buffer always ends in a terminator even when
    // the value fills it.
    LONG bytes = sizeof(buffer) - sizeof(wchar_t);
    if (RegQueryValueW(HKEY_LOCAL_MACHINE, keyPath, buffer, &bytes) != ERROR_SUCCESS)
        return false;
    value = buffer;
    return true;
}

void WriteValue(const wchar_t* keyPath, const wchar_t* name, const std::wstring& value)
{
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, keyPath, name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

} // namespace

TestWmiRegistration::TestWmiRegistration(const std::string& profile) : folder_(L"wmi")
{
    std::wstring profilePath = folder_ / L"machine.ini";
    std::string log;
    // Each UTF-16 unit is narrowed to one byte, so the log path is written correctly only if it is
    // plain ASCII.
    for (wchar_t c : folder_ / L"calls.log")
        log.push_back(static_cast<char>(c));
    WriteFileBytes(profilePath, profile + "\r\n[Provider]\r\nLog=" + log + "\r\n");
    // Read before `RegisterServer` overwrites the default value, which is what makes restoring it
    // possible.
    hadServer_ = ReadDefault(kServerKey, previousServer_);
    RegisterServer(BuiltProgramPath(L"testwmi.dll"));
    WriteValue(kServerKey, L"ThreadingModel", L"Both");
    WriteValue(kClassKey, L"MachineProfile", profilePath);
}

TestWmiRegistration::~TestWmiRegistration()
{
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kClassKey, L"MachineProfile");
    if (hadServer_)
        WriteValue(kServerKey, nullptr, previousServer_);
    else
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kServerKey);
}

void TestWmiRegistration::RegisterServer(const std::wstring& dllPath) { WriteValue(kServerKey, nullptr, dllPath); }

std::string TestWmiRegistration::Calls() const { return ReadFileBytes(folder_ / L"calls.log"); }
