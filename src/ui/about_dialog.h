#pragma once
// The About box: the machine model with the CD's version, the product name and the program's
// version.
#include "framework/dialog.h"

#include <string>

class CInstallApp;

class CDlgAbout : public CDialog {
public:
    CDlgAbout();

    // What the three lines show once the box is open.
    std::wstring m_strModelLine;
    std::wstring m_strProduct;
    std::wstring m_strVersionLine;

protected:
    bool OnInitDialog() override;

private:
    CInstallApp* m_pApp;
};
