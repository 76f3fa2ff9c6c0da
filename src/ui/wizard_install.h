#pragma once
// The install wizard: a sheet that starts with the install-type page alone; each page appends
// the one that follows on Next, so the page list always equals the path the user has taken.
#include "framework/property_sheet.h"
#include "ui/page_confirm.h"
#include "ui/page_confirm_apps.h"
#include "ui/page_diskette.h"
#include "ui/page_select_apps.h"
#include "ui/page_select_apps_type.h"
#include "ui/page_select_partitions.h"
#include "ui/page_select_type.h"

#include <string>

struct MachineRecord;
struct OfferRecord;
struct StartRecord;

// The pages read how the program was started and the machine, and leave the user's choices in the
// offer.
class CWizardInstall : public CPropertySheet {
public:
    CWizardInstall(const StartRecord& start, const MachineRecord& machine, OfferRecord& offer);

    // Starts with the install-type page alone and runs modally: ID_WIZFINISH when the user
    // pressed Finish, IDCANCEL otherwise (also when the wizard could not be shown).
    INT_PTR Run();

    // The application title, with " - " and the machine model when the model is known.
    std::wstring BaseTitle() const;
    // A page title: string `id` formatted with the base title.
    std::wstring PageTitle(UINT id) const;

    CPageSelectType m_pageSelectType;
    CPageSelectAppsType m_pageSelectAppsType;
    CPageSelectApps m_pageSelectApps;
    CPageSelectPartitions m_pageSelectPartitions;
    CPageDiskette m_pageDiskette;
    CPageConfirm m_pageConfirm;
    CPageConfirmApps m_pageConfirmApps;

private:
    const MachineRecord& m_machine;
};

// Runs the wizard from the install-type page: ID_WIZFINISH when the user pressed Finish, IDCANCEL
// when the wizard was cancelled.
INT_PTR RunInstallWizard(const StartRecord& start, const MachineRecord& machine, OfferRecord& offer);
