/*
 * Reads, writes and deletes string values under the program's key in HKEY_LOCAL_MACHINE, and
 * writes one value under the RunOnce key. Every call opens its key, acts once and closes it,
 * reporting any failure only as false.
 */
#include "platform/config_registry.h"

#include <windows.h>

namespace {
const wchar_t kConfigKey[] = L"Software\\VazizoVodiduv";
const wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const DWORD kReadLimitBytes = 8192;

// A string value stored with its terminating NUL, the key created when missing.
bool WriteStringValue(const wchar_t* keyName, const std::wstring& name, const std::wstring& text)
{
    HKEY key;
    // Creating opens the key when it already exists, so writes work on a first run and afterwards
    // alike.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The byte count includes the terminating NUL: a 5-character text stores (5 + 1) * 2 = 12
    // bytes.
    DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    LONG result = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}
} // namespace

bool WriteConfigValue(const std::wstring& name, const std::wstring& text)
{
    return WriteStringValue(kConfigKey, name, text);
}

bool WriteRunOnceCleanup(const std::wstring& batchFile)
{
    return WriteStringValue(kRunOnceKey, L"CBCDDel", batchFile);
}

bool ReadConfigValue(const std::wstring& name, std::wstring& text)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kConfigKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // Holds 4097 wide characters: 4096 for the largest value read, and one zero after them.
    wchar_t buffer[kReadLimitBytes / sizeof(wchar_t) + 1] = {};
    // A value larger than 8192 bytes fails the query and so reads as missing.
    DWORD bytes = kReadLimitBytes;
    DWORD type = 0;
    LONG result = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    // Stored with or without its terminating NUL: the text ends at the first NUL either way.
    text.assign(buffer, wcsnlen(buffer, bytes / sizeof(wchar_t)));
    return true;
}

bool DeleteConfigValue(const std::wstring& name)
{
    HKEY key;
    // KEY_SET_VALUE is the access deleting a value needs; a missing key or value returns false.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kConfigKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    LONG result = RegDeleteValueW(key, name.c_str());
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}
