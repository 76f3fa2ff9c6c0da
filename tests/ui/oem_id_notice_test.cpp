/*
 * These tests check the OEM ID notice text and its confirmation box. BuildOEMIDNotice reads
 * "ProductId" from the key matching the machine's OS code and writes it under a fixed heading.
 * When asked, it adds the restart line after it. ShowOEMIDNotice shows that text in an OK/Cancel
 * box and records the answer in a RestartPlan. ProductIdValue sets or removes the registry value
 * only for its own scope, so each test controls what the notice can read.
 */
#include "ui/oem_id_notice.h"

#include "framework/string_table.h"
#include "platform/os_version.h"
#include "records/machine_record.h"
#include "records/restart_plan.h"
#include "resources/string_ids.h"
#include "support/saved_registry_value.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

const wchar_t k95Key[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const wchar_t kNTKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// "ProductId" set (or removed) for the life of the object.
class ProductIdValue : SavedRegistryValue {
public:
    // A null value removes "ProductId" rather than setting it, which is how the missing-ID case is
    // set up.
    ProductIdValue(const wchar_t* key, const wchar_t* value) : SavedRegistryValue(key, L"ProductId")
    {
        value ? Set(value) : Delete();
    }
};

// This heading comes before the ID. The ID is followed by a blank line only when the restart line
// comes after it.
const std::wstring kNotice = L"The number below is your Windows OEM ID. Please write it down.\n"
                             L"You will need to enter the ID when Windows restarts.\n\n";
const std::wstring kRestart =
    L"The system will now restart.\nPlease leave the CD in the drive until asked to remove it.";

} // namespace

// Both keys hold distinct IDs, so each case shows which key was read. Windows 95 reads the first
// key and NT the second. XP and 98 get no ID, so without the restart line they get an empty
// string.
TEST(OEMIDNotice, ProductIdOnWindows95AndNTOnly)
{
    MachineRecord machine;
    machine.m_strBitness = L"32";
    ProductIdValue id95(k95Key, L"11111-OEM-0000095-22222");
    ProductIdValue idNT(kNTKey, L"33333-OEM-00000NT-44444");
    struct Case {
        int osCode;
        bool withRestartLine;
        std::wstring text;
    } cases[] = {
        {OSWin95, true, kNotice + L"11111-OEM-0000095-22222\n\n" + kRestart},
        {OSWinNT, true, kNotice + L"33333-OEM-00000NT-44444\n\n" + kRestart},
        {OSWinNT, false, kNotice + L"33333-OEM-00000NT-44444"},
        {OSWinXP, true, kRestart},
        {OSWin98, true, kRestart},
        {OSWinXP, false, L""},
    };
    for (const Case& c : cases) {
        machine.m_nOSType = c.osCode;
        EXPECT_EQ(c.text, BuildOEMIDNotice(machine, c.withRestartLine)) << c.osCode << c.withRestartLine;
    }
}

TEST(OEMIDNotice, MissingOrOverlongProductIdLeavesTheRestartLine)
{
    MachineRecord machine;
    machine.m_nOSType = OSWinNT;
    {
        ProductIdValue none(kNTKey, nullptr);
        EXPECT_EQ(kRestart, BuildOEMIDNotice(machine, true));
        EXPECT_EQ(L"", BuildOEMIDNotice(machine, false));
    }
    // Fifty wide characters plus the terminator make 51 × 2 = 102 bytes. The notice then drops the
    // ID as if it were missing.
    ProductIdValue overlong(kNTKey, std::wstring(50, L'7').c_str());  // 102 bytes with its terminator
    EXPECT_EQ(kRestart, BuildOEMIDNotice(machine, true));
}

TEST(OEMIDNotice, RunningSystemInTheDeclaredSetGetsTheRestartLineAlone)
{
    MachineRecord machine;
    machine.m_nOSType = OSWinXP;
    // With a declared set that names the running system, even a request without the restart line
    // gives the restart line alone.
    machine.m_bOSSetDeclared = true;
    machine.m_strThisOS = L"Windows XP,Windows 7 (32-bit)";
    EXPECT_EQ(kRestart, BuildOEMIDNotice(machine, false));

    ProductIdValue idNT(kNTKey, L"33333-OEM-00000NT-44444");
    machine.m_nOSType = OSWinNT;  // "Unknown OS" is not in the set
    EXPECT_EQ(kNotice + L"33333-OEM-00000NT-44444", BuildOEMIDNotice(machine, false));
    // Once "Unknown OS" is listed, NT is in the set too and loses its ID in the same way.
    machine.m_strThisOS = L"Windows XP,Unknown OS";
    EXPECT_EQ(kRestart, BuildOEMIDNotice(machine, false));
}

TEST(OEMIDNotice, ConfirmingAsksForARestartFromTheCD)
{
    MachineRecord machine;
    machine.m_nOSType = OSWinXP;
    RestartPlan restart;
    // The same plan is reused, with Cancel first. Cancel leaves no restart and no boot device,
    // while OK asks for a restart from the CD. The call returns true for both answers.
    for (int answer : {IDCANCEL, IDOK}) {
        ScriptedMessageBox boxes({answer});
        EXPECT_TRUE(ShowOEMIDNotice(machine, restart));
        ASSERT_EQ(1u, boxes.shown().size());
        EXPECT_EQ(kRestart, boxes.shown()[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION), boxes.shown()[0].type);
        bool confirmed = answer == IDOK;
        EXPECT_EQ(confirmed ? RestartRequested : RestartNone, restart.m_nRestartMode);
        EXPECT_EQ(confirmed ? BootDeviceCD : BootDeviceNone, restart.m_nBootDevice);
    }
}
