/*
 * Checks BuildCustomInstallList, which appends chosen items of a main catalogue to a list and
 * copies some run settings onto it. FillMain sets every run flag and adds items that should and
 * should not be chosen. Titles reads the list back in order. The scenarios vary the factory filter
 * and how many times the list is built.
 */
#include "scripts/custom_install_list.h"
#include "script_test_support.h"
#include "support/every_field_item.h"

namespace {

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
    // SetEveryField replaces the empty title; the copied item shows up as "Full".
    SetEveryField(AddTitled(c, L"", true, true, 4, L"SETUP.BAT"));
    // These are all left out in the user's-choice case: Level 0, an empty AutoCommand, and an
    // unselected item. The unselected Factory item appears only with factory filter 1.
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
        // Building twice appends "Full" again, with no check for duplicates.
        for (int i = 0; i < s.builds; ++i)
            EXPECT_EQ(1, BuildCustomInstallList(main, list, s.factoryFilter));
        EXPECT_EQ(s.titles, Titles(list));
        // The copy sits at index 1 because the list's own "Earlier" item stays first.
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
    // With nothing chosen the call still returns 1, but neither items nor settings reach the list.
    EXPECT_EQ(0u, list.GetSize());
    EXPECT_EQ(L"1.00", list.InstallVersion);
    EXPECT_FALSE(list.WINPE);
}
