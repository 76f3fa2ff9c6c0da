#pragma once
// The About box: the machine model with the CD's version, the product name and the program's
// version.
#include "framework/dialog.h"

#include <array>
#include <cstdint>
#include <string>

struct MachineRecord;
struct OfferRecord;
struct StartRecord;

// What the About box tells of this start.
struct AboutFacts {
    std::wstring model;
    std::wstring catalogueVersion;
    std::array<uint16_t, 4> programVersion = {};
};
AboutFacts AboutFactsOf(const StartRecord& start, const MachineRecord& machine, const OfferRecord& offer);

class CDlgAbout : public CDialog {
public:
    explicit CDlgAbout(const AboutFacts& facts);

    // What the three lines show once the box is open.
    std::wstring m_strModelLine;
    std::wstring m_strProduct;
    std::wstring m_strVersionLine;

protected:
    bool OnInitDialog() override;

private:
    AboutFacts m_facts;
};
