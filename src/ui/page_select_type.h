#pragma once
// The wizard's first page: the four install types as radio buttons, enabled as start-up allows
// them, each explained in a description box; Next records the type and appends its next page.
#include "ui/font_static.h"
#include "ui/wizard_page.h"

#include <string>
#include <vector>

struct MachineRecord;
struct OfferRecord;
struct StartRecord;

class CPageSelectType : public CWizardPage {
public:
    CPageSelectType(const StartRecord& start, const MachineRecord& machine, OfferRecord& offer);

    // The chosen install type (InstallType): follows the checked radio.
    int m_nSelection = 0;
    std::wstring m_strDescription;

    // The page that follows install type `type`, or null when Next is to stay on this page (the
    // user has been told why). The manual-only applications install is recorded here.
    CWizardPage* FollowingPage(int type);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool OnButtonClicked(int id) override;

private:
    void ApplyModeOverrides();
    void ShowIntroduction();
    void CheckFirstEnabledType();
    void ShowDescription(int type);
    // The install type of the checked radio; -1 when none is checked.
    int CheckedType() const;

    CFontStatic m_introduction;
    const StartRecord& m_start;
    const MachineRecord& m_machine;
    OfferRecord& m_offer;
};

// One drive root as the reinstall's free-space check sees it.
struct DriveSpace {
    std::wstring root;         // "C:\"
    UINT type = DRIVE_UNKNOWN; // GetDriveType
    bool queried = false;      // the free-space query succeeded
    ULONGLONG freeBytes = 0;   // all free bytes of the volume
};

// The system's drive roots in its order, fixed disks with their free space.
std::vector<DriveSpace> QueryDriveSpaces();
// The reinstall places about 200 megabytes on a fixed disk: the first one with room asks the
// user to go on (string 82); without one the user is told (string 81). True when the user went on.
bool CheckReinstallFreeSpace(const std::vector<DriveSpace>& drives);
