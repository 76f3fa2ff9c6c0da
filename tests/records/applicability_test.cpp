// Which install types a machine and a CD allow, what the user is told when the CD is not for the
// machine, and whether start-up goes on.
#include "records/applicability.h"

#include "catalogue/mode_flags.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

namespace {

// `Prepare` puts these into the machine record, and `ExpectedText` formats the same two strings
// into the not-supported messages, so the text check depends on both using them.
const wchar_t kMachine[] = L"Corvane Z900";
const wchar_t kCDModels[] = L"Corvane X100,Corvane X200";

// The machine, the CD and the switches of one case.
struct Machine {
    // `supported` goes to the catalogue, `osSetDeclared` and `thisOS` to the machine record, and
    // the three switches to the start record.
    bool supported = true;
    bool osSetDeclared = false;
    const wchar_t* thisOS = L"";
    bool display = false, custom = false, automatic = false;
};
// By default the four offers are on, while WinPE and the three modes are off. `builder` feeds
// `CustomSystemInstall`.
struct CD {
    bool autoApps = true, builder = true, reinstall = true, bootFromCD = true, winpe = false;
    bool cbcd = false, cto = false, driveC = false;
};
// What the rule decided: the message shown (0 for none), whether start-up goes on, the flags.
struct Outcome {
    // The brace rows below list, in order: message, goOn, apps, autoApps, restore, builder,
    // reinstall, bootFromCD. For example, `{IDS_MACHINE_BUILDER_ONLY, true, false, true, false,
    // true, false, true}` means show the builder-only message, go on, and offer only autoApps,
    // builder and bootFromCD.
    UINT message;
    bool goOn;
    bool apps, autoApps, restore, builder, reinstall, bootFromCD;
};

struct Case {
    const char* name;
    Machine machine;
    CD cd;
    Outcome expected;
};

std::wstring ExpectedText(UINT message)
{
    // Only the two not-supported messages take the machine name and CD model list as format
    // arguments; the rest are used as loaded.
    if (message == IDS_MACHINE_NOT_SUPPORTED || message == IDS_MACHINE_NOT_SUPPORTED_DRIVE_C)
        return Format(ResourceString(message), kMachine, kCDModels);
    return ResourceString(message);
}

// Only the plain not-supported message expects a warning icon; the drive-C and CTO/CBCD variants
// expect the information icon.
UINT ExpectedIcon(UINT message) { return message == IDS_MACHINE_NOT_SUPPORTED ? MB_ICONWARNING : MB_ICONINFORMATION; }

// The records of one start, and the program's title on its messages.
struct Start {
    class TitledApp : public CWinApp {
    public:
        // The title loaded here is what every message box is expected to use as its caption.
        TitledApp() { m_strTitle = ResourceString(IDS_APP_TITLE); }
        bool InitInstance() override { return false; }
    } app;
    StartRecord start;
    MachineRecord machine;
    OfferRecord offer;
};

class Applicability : public ::testing::Test {
protected:
    // `Modes()` is shared state. It is reset here and after each case, so a mode set by one case
    // cannot reach the next.
    void TearDown() override { Modes() = ModeFlags(); }

    static void Prepare(Start& s, const Case& c)
    {
        // Fixed to XP, so a ThisOS list containing "Windows XP" names this OS and "Windows 7
        // (32-bit)" does not.
        s.machine.m_nOSType = OSWinXP;  // shown as "Windows XP"
        s.machine.m_strMachineName = kMachine;
        s.machine.m_strCDModels = kCDModels;
        s.machine.m_bOSSetDeclared = c.machine.osSetDeclared;
        s.machine.m_strThisOS = c.machine.thisOS;
        s.start.m_bDisplay = c.machine.display;
        s.start.m_bCustom = c.machine.custom;
        s.start.m_bAuto = c.machine.automatic;
        // A reference, so the flags below land in `s.offer` itself.
        CInstallObjectArray& catalogue = s.offer.m_catalogue;
        catalogue.MachineSupported = c.machine.supported;
        catalogue.AutoAppsInstall = c.cd.autoApps;
        catalogue.CustomSystemInstall = c.cd.builder;
        catalogue.OSReinstall = c.cd.reinstall;
        catalogue.BootCDDevice = c.cd.bootFromCD;
        catalogue.WINPE = c.cd.winpe;
        Modes().CBCDMode = c.cd.cbcd;
        Modes().CTOMode = c.cd.cto;
        Modes().DriveCMode = c.cd.driveC;
    }
};

TEST_F(Applicability, TypesOfferedMessagesAndWhetherStartUpGoesOn)
{
    Machine foreign;
    foreign.supported = false;
    Machine foreignAuto = foreign;
    foreignAuto.automatic = true;
    Machine foreignDisplay = foreign;
    foreignDisplay.display = true;
    Machine foreignCustom = foreign;
    foreignCustom.custom = true;
    Machine thisOS;
    thisOS.osSetDeclared = true;
    // Holds "Windows XP", so this machine's OS is in the declared set. That removes the automatic
    // install, reinstall and start from CD, but not applications.
    thisOS.thisOS = L"Windows 98,Windows XP";
    Machine otherOS;
    otherOS.osSetDeclared = true;
    otherOS.thisOS = L"Windows 7 (32-bit)";
    Machine undeclaredSet;
    undeclaredSet.thisOS = L"Windows XP";  // a ThisOS alone is no declared set
    Machine custom;
    custom.custom = true;

    CD plain;
    CD noBuilder;
    noBuilder.builder = false;
    CD driveC;
    driveC.driveC = true;
    CD both;
    // Both modes together; `cbcdOnly` shows that CBCD alone does not trigger the CTO/CBCD message.
    both.cbcd = both.cto = true;
    CD cbcdOnly;
    cbcdOnly.cbcd = true;
    CD winpe;
    winpe.winpe = true;
    CD winpeNoBuilder = winpe;
    winpeNoBuilder.builder = false;
    CD nothing;
    // All four catalogue offers are off, yet apps and restore stay on in the expected outcome.
    nothing.autoApps = nothing.builder = nothing.reinstall = nothing.bootFromCD = false;

    const Case cases[] = {
        {"supported machine, everything on", {}, plain, {0, true, true, true, true, true, true, true}},
        {"supported machine, nothing on", {}, nothing, {0, true, true, false, true, false, false, false}},
        {"this OS in the set: no automatic install, reinstall or CD start", thisOS, plain,
         {0, true, true, false, true, true, false, false}},
        {"another OS of the set: applications not offered", otherOS, plain,
         {0, true, false, true, true, true, true, true}},
        {"ThisOS without a declared set matches nothing", undeclaredSet, plain,
         {0, true, true, true, true, true, true, true}},
        {"foreign machine with /DISPLAY", foreignDisplay, plain, {0, true, true, true, true, true, true, true}},
        {"foreign machine: only the builder", foreign, plain, {IDS_MACHINE_BUILDER_ONLY, true, false, true, false, true, false, true}},
        {"foreign machine started with AUTO", foreignAuto, plain, {IDS_MACHINE_NOT_SUPPORTED, false, false, true, false, true, false, true}},
        {"foreign machine, CD without builder", foreign, noBuilder, {IDS_MACHINE_NOT_SUPPORTED, false, false, true, false, false, false, true}},
        {"foreign machine, drive-C install", foreign, driveC, {IDS_MACHINE_NOT_SUPPORTED_DRIVE_C, false, false, true, false, true, false, true}},
        {"foreign machine, CBCD and CTO", foreign, both, {IDS_MACHINE_NOT_SUPPORTED_CTO_CBCD, false, false, true, false, true, false, true}},
        {"foreign machine, CBCD alone is not both", foreign, cbcdOnly, {IDS_MACHINE_BUILDER_ONLY, true, false, true, false, true, false, true}},
        {"foreign machine with AUTO, CBCD and CTO: not the AUTO message", foreignAuto, both,
         {IDS_MACHINE_NOT_SUPPORTED_CTO_CBCD, false, false, true, false, true, false, true}},
        {"WinPE without /CUSTOM: applications, no builder or reinstall", {}, winpe,
         {0, true, true, true, true, false, false, true}},
        {"WinPE with /CUSTOM: builder only", custom, winpe, {0, true, false, true, true, true, false, true}},
        {"WinPE with /CUSTOM and no builder ends start-up", custom, winpeNoBuilder,
         {0, false, false, true, true, false, false, true}},
        {"WinPE without /CUSTOM on a foreign machine ends start-up", foreign, winpe,
         {IDS_MACHINE_BUILDER_ONLY, false, false, true, false, false, false, true}},
        {"WinPE with /CUSTOM on a foreign machine: builder only", foreignCustom, winpe,
         {IDS_MACHINE_BUILDER_ONLY, true, false, true, false, true, false, true}},
    };
    for (const Case& c : cases) {
        // Names the failing case in messages, since every case runs inside one test.
        SCOPED_TRACE(c.name);
        // A fresh set of records per case, so no flag set by an earlier case survives.
        Start s;
        Prepare(s, c);
        // Created before the call so that any box `ApplyApplicability` shows is captured rather
        // than displayed.
        ScriptedMessageBox boxes;
        EXPECT_EQ(c.expected.goOn, ApplyApplicability(s.start, s.machine, s.offer));
        if (c.expected.message == 0) {
            EXPECT_TRUE(boxes.shown().empty());
        } else {
            // An ASSERT, so `shown()[0]` is never read when no box was captured. A mismatch here
            // ends the whole loop, not just this case.
            ASSERT_EQ(1u, boxes.shown().size());
            const ShownMessage& shown = boxes.shown()[0];
            EXPECT_EQ(ExpectedText(c.expected.message), shown.text);
            EXPECT_EQ(L"Corvane Application and Driver Installer", shown.caption);
            EXPECT_EQ(ExpectedIcon(c.expected.message), shown.icon());
            EXPECT_EQ(static_cast<UINT>(MB_OK), shown.buttons());
        }
        const Outcome& e = c.expected;
        EXPECT_EQ(e.apps, s.offer.m_bAppsEnabled);
        EXPECT_EQ(e.autoApps, s.offer.m_bAutoAppsEnabled);
        EXPECT_EQ(e.restore, s.offer.m_bRestoreEnabled);
        EXPECT_EQ(e.builder, s.offer.m_bBuilderEnabled);
        EXPECT_EQ(e.reinstall, s.offer.m_bReinstallEnabled);
        EXPECT_EQ(e.bootFromCD, s.offer.m_bBootFromCD);
        // Needed because `TearDown` runs only once, after the last case.
        Modes() = ModeFlags();
    }
}

} // namespace
