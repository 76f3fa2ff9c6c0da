/*
 * Checks two rules of CInstallObjectArray: GetAt throws std::out_of_range for any index past the
 * end instead of returning an item, and Current() hands back the very index list that CurrentList
 * selects.
 */
#include "catalogue/install_object.h"

#include <gtest/gtest.h>

#include <stdexcept>

// An empty array already throws at 0; after one Add, index 0 is writable through GetAt's reference
// and 1 still throws.
TEST(CInstallObjectArray, AnIndexOutsideTheArrayIsAnErrorNotAnItem)
{
    CInstallObjectArray catalogue;
    EXPECT_THROW(catalogue.GetAt(0), std::out_of_range);
    catalogue.Add(std::make_unique<CInstallObject>());
    catalogue.GetAt(0).SectionName = L"SOUND";
    EXPECT_EQ(L"SOUND", catalogue.GetAt(0).SectionName);
    EXPECT_THROW(catalogue.GetAt(1), std::out_of_range);
}

TEST(CInstallObjectArray, CurrentFollowsTheChosenList)
{
    CInstallObjectArray catalogue;
    catalogue.AutoList = {1};
    catalogue.ManualList = {2};
    catalogue.VisibleList = {3};
    const struct {
        ListKind kind;
        const IndexList& expected;
    } cases[] = {
        {ListKind::Auto, catalogue.AutoList},
        {ListKind::Manual, catalogue.ManualList},
        {ListKind::Visible, catalogue.VisibleList},
    };
    for (const auto& c : cases) {
        catalogue.CurrentList = c.kind;
        // Comparing addresses shows that Current returns the member list itself, not a copy.
        EXPECT_EQ(&c.expected, &catalogue.Current()) << static_cast<int>(c.kind);
    }
}
