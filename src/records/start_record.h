#pragma once
// Where the program runs and how it was started: its folders and files, and the switches of its
// command line.
#include <array>
#include <cstdint>
#include <string>

struct StartRecord {
    std::wstring m_strCDRoot;
    std::wstring m_strAppDir;
    std::wstring m_strCDExePath;
    std::wstring m_strCatalogPath;
    std::wstring m_strTempPath;
    std::array<uint16_t, 4> m_wVersion = {};
    bool m_bResumed = false;        // a run interrupted by a restart goes on
    bool m_bAuto = false;
    bool m_bCustom = false;
    bool m_bDisplay = false;
    bool m_bSilent = false;
    bool m_bNoMaximize = false;
    bool m_bNoRestart = false;      // "/NORESTART": restarts are left to whoever started the program
    std::wstring m_strLogPath;      // "/LOG:<path>": where this start's history is also written
};
