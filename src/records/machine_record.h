#pragma once
// The machine the program runs on and the operating systems the CD serves.
#include <string>
#include <vector>

struct MachineRecord {
    int m_nOSType = 0;
    std::wstring m_strThisOS;
    std::wstring m_strBitness;
    // The CD's operating-system set, when the catalogue declares one.
    std::vector<std::wstring> m_arrOSNames;
    bool m_bOSSetDeclared = false;
    std::wstring m_strOSTagFile;
    std::vector<std::wstring> m_arrOEMStrings;
    std::wstring m_strModel;
    std::wstring m_strCDModels;
    std::wstring m_strMachineName;
    std::wstring m_strProductName;
    std::wstring m_strVendor;
    std::wstring m_strVersionTag;
    std::wstring m_strOEMTag;
};
