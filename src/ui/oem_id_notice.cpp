/*
 * Builds the text shown before a restart from the CD and shows it with OK and Cancel. The text is
 * the product ID read from the registry key of the running system's family, optionally followed by
 * the restart line. If the ID cannot be read and a restart line was asked for, or if the running
 * system is in the declared system set, the text is the restart line alone. With no ID, no restart
 * line asked for and the system not in the set, the text is empty.
 */
#include "ui/oem_id_notice.h"

#include "framework/prompt.h"
#include "platform/os_version.h"
#include "records/machine_record.h"
#include "records/restart_plan.h"
#include "resources/string_ids.h"

#include <windows.h>

namespace {

// The buffer holds this many bytes plus one character that stays zero, so a value that fills the
// buffer still ends.
const DWORD kProductIdBytes = 100;

// Only these two system codes have a key; for any other code the ID is never read.
const wchar_t* ProductIdKey(int osCode)
{
    switch (osCode) {
    case OSWin95: return L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    case OSWinNT: return L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    default: return nullptr;
    }
}

bool ReadProductId(const wchar_t* keyPath, std::wstring& id)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    wchar_t buffer[kProductIdBytes / sizeof(wchar_t) + 1] = {};
    DWORD bytes = kProductIdBytes, type = 0;
    // The value must be a string. A failed query, such as a value larger than the buffer, leaves
    // id unchanged.
    bool found = RegQueryValueExW(key, L"ProductId", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) ==
                     ERROR_SUCCESS &&
                 type == REG_SZ;
    RegCloseKey(key);
    if (found)
        id = buffer;
    return found;
}

bool RunningSystemInOSSet(const MachineRecord& machine)
{
    // Matches when the running system's display name appears anywhere in the declared set's text.
    return machine.m_bOSSetDeclared &&
           machine.m_strThisOS.find(QueryOSDisplayName(machine.m_nOSType, machine.m_strBitness)) != std::wstring::npos;
}

} // namespace

std::wstring BuildOEMIDNotice(const MachineRecord& machine, bool withRestartLine)
{
    std::wstring text, id;
    const wchar_t* keyPath = ProductIdKey(machine.m_nOSType);
    if (keyPath && ReadProductId(keyPath, id)) {
        text = Format(ResourceString(IDS_OEM_ID_NOTICE), id);
        if (withRestartLine)
            text += L"\n\n" + ResourceString(IDS_RESTART_LEAVE_CD);
    }
    // If the system is in the declared set, the ID text is replaced by the restart line alone,
    // even when withRestartLine is false.
    if ((text.empty() && withRestartLine) || RunningSystemInOSSet(machine))
        text = ResourceString(IDS_RESTART_LEAVE_CD);
    return text;
}

bool ShowOEMIDNotice(const MachineRecord& machine, RestartPlan& restart)
{
    // Cancel leaves the restart plan as it was.
    if (Prompt(BuildOEMIDNotice(machine, true), MB_OKCANCEL | MB_ICONINFORMATION) == IDOK) {
        restart.m_nRestartMode = RestartRequested;
        restart.m_nBootDevice = BootDeviceCD;
    }
    // The result is the same whatever the user answers.
    return true;
}
