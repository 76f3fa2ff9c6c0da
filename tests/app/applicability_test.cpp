// Which install types start-up offers on this machine with this CD, what it tells the user when
// the CD is not meant for the machine, and when start-up ends there.
#include "app/install_app.h"
#include "catalogue/mode_flags.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the rule starts from; every catalogue switch is on unless a case turns it off.
struct Situation {
    // By default the CD is meant for this machine, no operating-system set is declared, and no
    // start option or mode is on.
    bool machineSupported = true;
    bool osSetDeclared = false;
    bool thisOSMatches = false;  // the declared set's ThisOS names the running system
    bool display = false;
    bool automatic = false;
    bool custom = false;
    bool builderOffered = true;  // the catalogue's CustomSystemInstall
    bool cbcd = false;
    bool cto = false;
    bool driveC = false;
    bool winpe = false;
};

// The install types left offered, in the order apps, automatic apps, restore, builder, reinstall,
// start from the CD.
struct Offered {
    // The field order matches the positional initializers in the cases; for example, {true, false,
    // true, true, false, false} leaves apps, restore and builder offered.
    bool apps, autoApps, restore, builder, reinstall, bootFromCD;
    bool operator==(const Offered& o) const
    {
        return apps == o.apps && autoApps == o.autoApps && restore == o.restore && builder == o.builder &&
               reinstall == o.reinstall && bootFromCD == o.bootFromCD;
    }
};

// Lets gtest print both sides of a failed Offered comparison as named flags.
std::ostream& operator<<(std::ostream& out, const Offered& o)
{
    return out << "apps " << o.apps << ", auto " << o.autoApps << ", restore " << o.restore << ", builder "
               << o.builder << ", reinstall " << o.reinstall << ", from CD " << o.bootFromCD;
}

// The expected messages are formatted from these same two strings, so the checks hold whatever
// text they carry.
const wchar_t kMachine[] = L"Corvane Z9";
const wchar_t kCDModels[] = L"Corvane X100, Corvane X200";

class Applicability : public ::testing::Test {
protected:
    // The mode flags are global; resetting them here keeps one test's modes out of the next.
    ~Applicability() override { Modes() = ModeFlags(); }

    // Sets the application object and the modes up as start-up leaves them before the rule.
    void Prepare(const Situation& s)
    {
        owned.reset();  // the application object in use is the newest one
        owned = std::make_unique<CInstallApp>();
        CInstallApp& app = *owned;
        app.m_nOSType = OSWinXP;
        app.m_strMachineName = kMachine;
        app.m_strCDModels = kCDModels;
        app.m_bOSSetDeclared = s.osSetDeclared;
        // The first list contains the Windows XP type set above and the second does not, which is
        // the difference thisOSMatches selects.
        app.m_strThisOS = s.thisOSMatches ? L"Windows 2000,Windows XP" : L"Windows 7 (64-bit)";
        app.m_bDisplay = s.display;
        app.m_bAuto = s.automatic;
        app.m_bCustom = s.custom;
        CInstallObjectArray& cd = app.m_catalogue;
        cd.MachineSupported = s.machineSupported;
        // These three switches are fixed on; only the builder and WinPE switches vary between
        // cases.
        cd.AutoAppsInstall = cd.OSReinstall = cd.BootCDDevice = true;
        cd.CustomSystemInstall = s.builderOffered;
        cd.WINPE = s.winpe;
        // All modes are cleared first, so only the three a case sets can be on.
        Modes() = ModeFlags();
        Modes().CBCDMode = s.cbcd;
        Modes().CTOMode = s.cto;
        Modes().DriveCMode = s.driveC;
    }

    // Reads the six enabled flags the rule leaves behind, in the Offered field order.
    Offered OfferedNow() const
    {
        const CInstallApp& app = *owned;
        return {app.m_bAppsEnabled,     app.m_bAutoAppsEnabled,  app.m_bRestoreEnabled,
                app.m_bBuilderEnabled,  app.m_bReinstallEnabled, app.m_bBootFromCD};
    }

    std::unique_ptr<CInstallApp> owned;
};

TEST_F(Applicability, InstallTypesMessagesAndWhetherStartUpGoesOn)
{
    // Both machine messages take the machine name and the CD's model list, so the expected text
    // follows the string table.
    const std::wstring notForThisMachine = Format(ResourceString(IDS_MACHINE_NOT_SUPPORTED), kMachine, kCDModels);
    const std::wstring notForThisComputer =
        Format(ResourceString(IDS_MACHINE_NOT_SUPPORTED_DRIVE_C), kMachine, kCDModels);
    const std::wstring builderOnly = ResourceString(IDS_MACHINE_BUILDER_ONLY);
    const std::wstring noSoftwareHere = ResourceString(IDS_MACHINE_NOT_SUPPORTED_CTO_CBCD);
    const Offered all{true, true, true, true, true, true};
    // On a machine the CD is not meant for, only automatic apps, the builder and the CD start stay
    // offered.
    const Offered builderAlone{false, true, false, true, false, true};
    // goOn is what ApplyApplicability returns; the icon is compared only when a message is
    // expected.
    struct Case {
        const char* name;
        Situation situation;
        bool goOn;
        Offered offered;           // checked only when start-up goes on
        std::wstring message;      // empty: no message
        UINT icon;
    } cases[] = {
        {"machine of the CD", {}, true, all, L"", 0},
        {"declared set naming this system: no automatic install, reinstall or CD start",
         [] { Situation s; s.osSetDeclared = s.thisOSMatches = true; return s; }(), true,
         {true, false, true, true, false, false}, L"", 0},
        {"declared set for another system: no applications install",
         [] { Situation s; s.osSetDeclared = true; return s; }(), true,
         {false, true, true, true, true, true}, L"", 0},
        {"a ThisOS naming this system counts only with the whole set declared",
         [] { Situation s; s.thisOSMatches = true; return s; }(), true, all, L"", 0},
        {"other machine shown with /DISPLAY",
         [] { Situation s; s.machineSupported = false; s.display = true; return s; }(), true, all, L"", 0},
        {"other machine: the Configuration Builder alone",
         [] { Situation s; s.machineSupported = false; return s; }(), true, builderAlone, builderOnly,
         MB_ICONINFORMATION},
        {"other machine started with AUTO",
         [] { Situation s; s.machineSupported = false; s.automatic = true; return s; }(), false, {},
         notForThisMachine, MB_ICONWARNING},
        {"other machine, no Configuration Builder on the CD",
         [] { Situation s; s.machineSupported = false; s.builderOffered = false; return s; }(), false, {},
         notForThisMachine, MB_ICONWARNING},
        {"other machine, CTO mode alone and AUTO",
         [] { Situation s; s.machineSupported = false; s.cto = s.automatic = true; return s; }(), false, {},
         notForThisMachine, MB_ICONWARNING},
        {"other machine, installing from drive C:",
         [] { Situation s; s.machineSupported = false; s.driveC = true; return s; }(), false, {},
         notForThisComputer, MB_ICONINFORMATION},
        {"other machine, CBCD and CTO mode: no first message even without a builder and with AUTO",
         [] { Situation s; s.machineSupported = false; s.cbcd = s.cto = s.automatic = true; s.builderOffered = false; return s; }(),
         false, {}, noSoftwareHere, MB_ICONINFORMATION},
        {"other machine, CBCD and CTO mode from drive C:",
         [] { Situation s; s.machineSupported = false; s.cbcd = s.cto = s.driveC = true; return s; }(), false, {},
         notForThisComputer, MB_ICONINFORMATION},
        {"WinPE with /CUSTOM: the Configuration Builder alone",
         [] { Situation s; s.winpe = s.custom = true; return s; }(), true,
         {false, true, true, true, false, true}, L"", 0},
        {"WinPE with /CUSTOM, no Configuration Builder on the CD",
         [] { Situation s; s.winpe = s.custom = true; s.builderOffered = false; return s; }(), false, {}, L"", 0},
        {"WinPE without /CUSTOM: no Configuration Builder, no reinstall",
         [] { Situation s; s.winpe = true; return s; }(), true, {true, true, true, false, false, true}, L"", 0},
        {"WinPE without /CUSTOM on another machine: nothing left to offer",
         [] { Situation s; s.winpe = true; s.machineSupported = false; return s; }(), false, {}, builderOnly,
         MB_ICONINFORMATION},
    };
    // Prepare rebuilds the application object and the modes for each case, so the cases do not
    // depend on each other; SCOPED_TRACE names the case that fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.situation);
        // A fresh scripted box per case records only the boxes this case shows.
        ScriptedMessageBox boxes;
        EXPECT_EQ(c.goOn, owned->ApplyApplicability());
        // When start-up stops, the offered flags are not checked, which is why those cases leave
        // Offered empty.
        if (c.goOn) {
            EXPECT_EQ(c.offered, OfferedNow());
        }
        // A case without a message must show no box at all, and the remaining checks are skipped.
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.shown().empty());
            continue;
        }
        // ASSERT stops the case before an empty list is indexed.
        ASSERT_EQ(1u, boxes.shown().size());
        EXPECT_EQ(c.message, boxes.shown()[0].text);
        // Every message is an OK-only box; only the icon differs, information or warning.
        EXPECT_EQ(UINT(MB_OK), boxes.shown()[0].buttons());
        EXPECT_EQ(c.icon, boxes.shown()[0].icon());
    }
}

} // namespace
