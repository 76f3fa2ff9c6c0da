/*
 * Holds the single catalogue environment and the values derived from it: the catalogue's file name
 * and folder, the machine's part number and the region-refined destination code.
 */
#include "catalogue/catalogue_environment.h"

namespace {

struct RegionPair {
    const wchar_t* regionChar;
    const wchar_t* letter;
};

// Searched in order; the first pair whose region character equals the given one supplies the
// letter.
const RegionPair kRegionTable[] = {
    {L"7", L"U"}, {L"P", L"T"}, {L"9", L"T"}, {L"S", L"T"}, {L"8", L"T"}, {L"5", L"T"},
    {L"4", L"T"}, {L"A", L"T"}, {L"B", L"T"}, {L"C", L"T"}, {L"D", L"T"},
};

} // namespace

CatalogueEnvironment& CatalogueEnv()
{
    static CatalogueEnvironment environment;
    return environment;
}

std::wstring CatalogueFileName()
{
    return CatalogueEnv().exeName + L".INI";
}

std::wstring CatalogueFolder()
{
    const std::wstring& path = CatalogueEnv().catalogPath;
    size_t slash = path.find_last_of(L'\\');
    // "D:\CD\X.INI" gives "D:\CD"; a path without a backslash gives an empty folder.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring MachinePartNumber(const std::wstring& version)
{
    size_t dash = version.find(L'-');
    // "ABC-12-3" gives "ABC".
    return dash == std::wstring::npos ? std::wstring() : version.substr(0, dash);
}

std::wstring ApplyRegionRule(const std::wstring& destinationCode, const std::wstring& regionChar)
{
    std::wstring letter;
    for (const RegionPair& pair : kRegionTable) {
        if (regionChar == pair.regionChar) {
            letter = pair.letter;
            break;
        }
    }
    // Only destination "U" is refined: region "P" gives "UT", region "7" gives letter "U" so "U"
    // stays, and an unlisted region adds nothing.
    if (destinationCode == L"U" && letter != L"U")
        return destinationCode + letter;
    return destinationCode;
}
