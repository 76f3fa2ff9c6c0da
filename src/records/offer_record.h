#pragma once
// What the program offers on this machine and what the user chose: the install types, the
// catalogue's items with their check marks, and the choices of the wizard's pages.
#include "catalogue/install_object.h"

// Install types offered by the wizard.
enum InstallType { InstallApps = 0, InstallRestore = 1, InstallBuilder = 2, InstallReinstall = 3 };

struct OfferRecord {
    CInstallObjectArray m_catalogue;
    bool m_bAppsEnabled = false;
    bool m_bAutoAppsEnabled = false;
    bool m_bRestoreEnabled = false;
    bool m_bBuilderEnabled = false;
    bool m_bReinstallEnabled = false;
    bool m_bBootFromCD = false;
    int m_nInstallType = InstallApps;
    bool m_bAppsInstalledInWizard = false;
    int m_nPartitions = 0;
    // The item page's "Write Ini File" asks for the diskette copy; that write consumes the request.
    bool m_bWriteCatalogue = false;

    // The restore always starts from the CD; a reinstall where the applicability rule says so.
    bool StartsFromCD() const { return m_nInstallType == InstallRestore || m_bBootFromCD; }
};
