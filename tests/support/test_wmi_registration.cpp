/*
 * Writes a machine profile into a fresh temporary folder, then points the class's registry entries
 * at the built testwmi.dll and at that profile, so that lookups of the class reach the test
 * provider; Calls reads back the log the provider keeps in the same folder.
 */
#include "support/test_wmi_registration.h"

#include <windows.h>

namespace {

// A 32-bit process sees the class through the Wow6432Node view, as the installer does.
const wchar_t kClassKey[] = L"Software\\Classes\\CLSID\\{CB8555CC-9128-11D1-AD9B-00C04FD8FDFF}";
const wchar_t kServerKey[] = L"Software\\Classes\\CLSID\\{CB8555CC-9128-11D1-AD9B-00C04FD8FDFF}\\InprocServer32";

} // namespace

TestWmiRegistration::TestWmiRegistration(const std::string& profile)
    : folder_(L"wmi"), server_(kServerKey, nullptr), threadingModel_(kServerKey, L"ThreadingModel"),
      profile_(kClassKey, L"MachineProfile")
{
    std::wstring profilePath = folder_ / L"machine.ini";
    std::string log;
    // The log path is narrowed by keeping each character's low byte, since the profile is written
    // as 8-bit text.
    for (wchar_t c : folder_ / L"calls.log")
        log.push_back(static_cast<char>(c));
    // The caller's profile comes first, followed by a [Provider] section that names the log file.
    WriteFileBytes(profilePath, profile + "\r\n[Provider]\r\nLog=" + log + "\r\n");
    // The server path is written before ThreadingModel and the profile value.
    RegisterServer(BuiltProgramPath(L"testwmi.dll"));
    threadingModel_.Set(L"Both");
    profile_.Set(profilePath);
}

void TestWmiRegistration::RegisterServer(const std::wstring& dllPath) { server_.Set(dllPath); }

std::string TestWmiRegistration::Calls() const { return ReadFileBytes(folder_ / L"calls.log"); }
