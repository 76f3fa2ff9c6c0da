/*
 * Builds catalogue items for tests and compares them field by field. AddItem lets a fill callback
 * set the item before the catalogue takes it, then hands back a reference to the stored object.
 * SetEveryField gives each field a value unlike its initial one, so a copy that drops a field
 * shows up. ExpectSameCopiedFields checks only the fields a catalogue copy carries across runs,
 * and ExpectSameItem adds the rest.
 */
#include "support/every_field_item.h"

#include <gtest/gtest.h>

#include <memory>

CInstallObject& AddItem(CInstallObjectArray& catalogue, const std::function<void(CInstallObject&)>& fill)
{
    auto item = std::make_unique<CInstallObject>();
    fill(*item);
    // The reference is taken before the move: the pointer moves into the catalogue but the object
    // it points at stays where it is, so the reference still names the added item.
    CInstallObject& added = *item;
    catalogue.Add(std::move(item));
    return added;
}

void SetEveryField(CInstallObject& i)
{
    i.SectionName = L"FULL";
    i.Title = L"Full";
    i.Version = L"1.0";
    i.PartNumber = L"P1";
    // A CR LF inside the text makes the description span two lines.
    i.Description = L"Text\r\nmore";
    // The dependencies are given out of order, 3 before 1, so any reordering by the code under
    // test shows up as a difference.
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

// SectionName, Description, DependsOn, ExcludedWith, Models, Factory, CTOPartNumber, the two
// selection flags, RequiredBy and Applicable are left out here; only ExpectSameItem checks them.
void ExpectSameCopiedFields(const CInstallObject& a, const CInstallObject& b)
{
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Version, b.Version);
    EXPECT_EQ(a.PartNumber, b.PartNumber);
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_EQ(a.LevelName, b.LevelName);
    EXPECT_EQ(a.Category, b.Category);
    EXPECT_EQ(a.OS, b.OS);
    EXPECT_EQ(a.OSType, b.OSType);
    EXPECT_EQ(a.Corvane, b.Corvane);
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
    EXPECT_EQ(a.ManualArguments, b.ManualArguments);
    EXPECT_EQ(a.Destination, b.Destination);
}

void ExpectSameItem(const CInstallObject& a, const CInstallObject& b)
{
    // The copied fields plus the eleven checked below together cover each field SetEveryField
    // sets.
    ExpectSameCopiedFields(a, b);
    EXPECT_EQ(a.SectionName, b.SectionName);
    EXPECT_EQ(a.Description, b.Description);
    EXPECT_EQ(a.DependsOn, b.DependsOn);
    EXPECT_EQ(a.ExcludedWith, b.ExcludedWith);
    EXPECT_EQ(a.Models, b.Models);
    EXPECT_EQ(a.Factory, b.Factory);
    EXPECT_EQ(a.CTOPartNumber, b.CTOPartNumber);
    EXPECT_EQ(a.Selected, b.Selected);
    EXPECT_EQ(a.MinimumSelected, b.MinimumSelected);
    EXPECT_EQ(a.RequiredBy, b.RequiredBy);
    EXPECT_EQ(a.Applicable, b.Applicable);
}
