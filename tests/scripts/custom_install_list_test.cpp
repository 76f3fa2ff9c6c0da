#include "scripts/custom_install_list.h"
#include "script_test_support.h"

namespace {

// Every member set to something other than its initial value.
void FillEveryMember(CInstallObject& i)
{
    i.SectionName = L"FULL";
    i.Title = L"Full";
    i.Version = L"1.0";
    i.PartNumber = L"P1";
    i.Description = L"Text\r\nmore";
    i.DependsOn = {3, 1};
    i.ExcludedWith = {2};
    i.Models = {L"N20A", L"?"};
    i.Level = 4;
    i.LevelName = L"Apps";
    i.Category = L"Tools";
    i.OS = false;
    i.OSType = L"Windows 7";
    i.Corvane = true;
    i.Factory = true;
    i.Minimum = true;
    i.Visible = true;
    i.Reboot = RebootBoth;
    i.Detect = DetectModeDynamic;
    i.DetectCommand = L"D.BAT";
    i.AutoToolName = L"T\\T.EXE";
    i.AutoToolVersion = L"2";
    i.AutoDisk = L"1";
    i.AutoPath = L"FULL";
    i.AutoCommand = L"SETUP.BAT";
    i.AutoFiles = {L"A", L"B"};
    i.ManualDisk = L"2";
    i.ManualPath = L"FULLM";
    i.ManualCommand = L"M.EXE";
    i.Destination = L"U";
    i.CTOPartNumber = L"CTO";
    i.ManualArguments = L"/q";
    i.Selected = true;
    i.MinimumSelected = true;
    i.RequiredBy = {5};
    i.Applicable = true;
}

void ExpectSameItem(const CInstallObject& a, const CInstallObject& b)
{
    EXPECT_EQ(a.SectionName, b.SectionName);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Version, b.Version);
    EXPECT_EQ(a.PartNumber, b.PartNumber);
    EXPECT_EQ(a.Description, b.Description);
    EXPECT_EQ(a.DependsOn, b.DependsOn);
    EXPECT_EQ(a.ExcludedWith, b.ExcludedWith);
    EXPECT_EQ(a.Models, b.Models);
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_EQ(a.LevelName, b.LevelName);
    EXPECT_EQ(a.Category, b.Category);
    EXPECT_EQ(a.OS, b.OS);
    EXPECT_EQ(a.OSType, b.OSType);
    EXPECT_EQ(a.Corvane, b.Corvane);
    EXPECT_EQ(a.Factory, b.Factory);
    EXPECT_EQ(a.Minimum, b.Minimum);
    EXPECT_EQ(a.Visible, b.Visible);
    EXPECT_EQ(a.Reboot, b.Reboot);
    EXPECT_EQ(a.Detect, b.Detect);
    EXPECT_EQ(a.DetectCommand, b.DetectCommand);
    EXPECT_EQ(a.AutoToolName, b.AutoToolName);
    EXPECT_EQ(a.AutoToolVersion, b.AutoToolVersion);
    EXPECT_EQ(a.AutoDisk, b.AutoDisk);
    EXPECT_EQ(a.AutoPath, b.AutoPath);
    EXPECT_EQ(a.AutoCommand, b.AutoCommand);
    EXPECT_EQ(a.AutoFiles, b.AutoFiles);
    EXPECT_EQ(a.ManualDisk, b.ManualDisk);
    EXPECT_EQ(a.ManualPath, b.ManualPath);
    EXPECT_EQ(a.ManualCommand, b.ManualCommand);
    EXPECT_EQ(a.Destination, b.Destination);
    EXPECT_EQ(a.CTOPartNumber, b.CTOPartNumber);
    EXPECT_EQ(a.ManualArguments, b.ManualArguments);
    EXPECT_EQ(a.Selected, b.Selected);
    EXPECT_EQ(a.MinimumSelected, b.MinimumSelected);
    EXPECT_EQ(a.RequiredBy, b.RequiredBy);
    EXPECT_EQ(a.Applicable, b.Applicable);
}

CInstallObject& AddTitled(CInstallObjectArray& c, const wchar_t* title, bool selected, bool factory, int level,
                          const wchar_t* autoCommand)
{
    return AddItem(c, [&](CInstallObject& i) {
        i.Title = title;
        i.MinimumSelected = selected;
        i.Factory = factory;
        i.Level = level;
        i.AutoCommand = autoCommand;
    });
}

// A main catalogue with every run setting on and items of each kind.
void FillMain(CInstallObjectArray& c)
{
    c.InstallVersion = L"1.07";
    c.InstallStart = L"3";
    c.NoSciFunction = c.Inventec = c.Quanta = c.Asus = c.WINPE = c.SupportCBCD = c.InstallFromDriveC = true;
    c.Version = L"9";
    c.ModelName = L"N20";
    c.ModelID = {L"N20A"};
    c.Partitions = 1;
    c.TempInstallPath = L"C:\\T";
    c.SupportCTO = c.AutoAppsInstall = true;
    FillEveryMember(AddTitled(c, L"", true, true, 4, L"SETUP.BAT"));
    AddTitled(c, L"Level 0", true, false, 0, L"X.BAT");
    AddTitled(c, L"Manual only", true, false, 2, L"");
    AddTitled(c, L"Unselected", false, false, 2, L"X.BAT");
    AddTitled(c, L"Factory", false, true, 2, L"X.BAT");
}

std::vector<std::wstring> Titles(const CInstallObjectArray& c)
{
    std::vector<std::wstring> titles;
    for (size_t i = 0; i < c.GetSize(); ++i)
        titles.push_back(c.GetAt(i).Title);
    return titles;
}

} // namespace

TEST(CustomInstallList, AppendsCompleteCopiesOfTheChosenItemsWithTheRunSettings)
{
    struct Scenario {
        const char* name;
        int factoryFilter;
        int builds;
        std::vector<std::wstring> titles;
    } scenarios[] = {
        {"the user's choice", 0, 1, {L"Earlier", L"Full"}},
        {"factory items", 1, 1, {L"Earlier", L"Full", L"Factory"}},
        {"built twice", 0, 2, {L"Earlier", L"Full", L"Full"}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        CInstallObjectArray main;
        FillMain(main);
        CInstallObjectArray list;
        AddTitled(list, L"Earlier", true, false, 1, L"E.BAT");
        for (int i = 0; i < s.builds; ++i)
            EXPECT_EQ(1, BuildCustomInstallList(main, list, s.factoryFilter));
        EXPECT_EQ(s.titles, Titles(list));
        ExpectSameItem(main.GetAt(0), list.GetAt(1));
        EXPECT_EQ(L"1.07", list.InstallVersion);
        EXPECT_EQ(L"3", list.InstallStart);
        EXPECT_TRUE(list.NoSciFunction && list.Inventec && list.Quanta && list.Asus && list.WINPE &&
                    list.SupportCBCD && list.InstallFromDriveC);
        // The rest stays as the list held it.
        EXPECT_TRUE(list.Version.empty() && list.ModelName.empty() && list.ModelID.empty() &&
                    list.TempInstallPath.empty());
        EXPECT_FALSE(list.SupportCTO || list.AutoAppsInstall);
        EXPECT_EQ(0, list.Partitions);
    }
}

TEST(CustomInstallList, NothingChosenLeavesTheListUntouched)
{
    CInstallObjectArray main;
    FillMain(main);
    for (size_t i = 0; i < main.GetSize(); ++i)
        main.GetAt(i).MinimumSelected = false;
    CInstallObjectArray list;
    list.InstallVersion = L"1.00";
    EXPECT_EQ(1, BuildCustomInstallList(main, list, 0));
    EXPECT_EQ(0u, list.GetSize());
    EXPECT_EQ(L"1.00", list.InstallVersion);
    EXPECT_FALSE(list.WINPE);
}
