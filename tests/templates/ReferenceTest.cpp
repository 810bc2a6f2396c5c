/*
 * Exercises the reference-position cursor TReference and the smaller list, unit and per-position
 * unit datasets over the rich sample. The fixture opens the document and filters to list 3001
 * before each test. visibleIds walks whatever the current filter shows and then restores the
 * cursor, so later checks still see the original position. The tests cover how list, parent, leaf
 * and not-full-result filters combine into filter text, how id lookups move or restore the cursor,
 * and which lookups ignore the parent filter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TemplateSamples.h"
#include "templates/RefLst.h"
#include "templates/Reference.h"
#include "templates/UOM.h"
#include "templates/UOMPositionRef.h"

namespace ovidat::templates {
namespace {

using test::sampleTemplate;

std::vector<std::int64_t> visibleIds(TReference& reference)
{
    std::vector<std::int64_t> ids;
    // Bookmark and restore so that collecting ids leaves the current position untouched for the
    // assertions that follow.
    const auto saved = reference.bookmark();
    for (bool more = reference.first(); more; more = reference.next()) ids.push_back(reference.CurrentIdRef());
    reference.gotoBookmark(saved);
    return ids;
}

using Ids = std::vector<std::int64_t>;

class ReferenceTest : public ::testing::Test {
protected:
    // Each test starts with list 3001 selected, because a freshly opened reference shows nothing
    // until a list is set.
    void SetUp() override
    {
        reference.OpenDataPacket(document);
        reference.SetIdRefLst(3001);
    }
    TemplateDocument document = sampleTemplate("rich.xml");
    TReference reference;
};

TEST_F(ReferenceTest, AlwaysFilteredByItsList)
{
    TReference fresh;
    fresh.OpenDataPacket(document);
    EXPECT_EQ(fresh.recordCount(), 0u) << "list -1 at creation";
    EXPECT_EQ(fresh.CurrentIdRef(), -1);
    EXPECT_EQ(reference.filterText(), "ID_REFLST=3001");
    EXPECT_EQ(visibleIds(reference), (Ids{3101, 3102, 3103, 3104, 3105, 3106, 3107, 3108}));
    reference.SetIdRefLst(3002);
    EXPECT_EQ(visibleIds(reference), (Ids{3201, 3202, 3203, 3204, 3205}));
    // An unknown list id simply shows no records.
    reference.SetIdRefLst(4242);
    EXPECT_EQ(reference.recordCount(), 0u);
}

TEST_F(ReferenceTest, FiltersCombineAndKeepThePosition)
{
    reference.SetCurrentIdRef(3105);
    reference.SetVisibleOnlyLeaf(true);
    // Only leaf positions remain; 3101, 3104 and 3107 are parents of other positions and drop out.
    EXPECT_EQ(visibleIds(reference), (Ids{3102, 3103, 3105, 3106, 3108}));
    EXPECT_EQ(reference.CurrentIdRef(), 3105) << "previous position located again";
    reference.SetVisibleOnlyLeaf(false);
    reference.SetVisibleOnlyNotFullResult(true);
    EXPECT_EQ(reference.filterText(), "ID_REFLST=3001 AND IS_FULL_RESULT<>1");
    // 3101 drops out because it is the one position of this list with the full-result flag set.
    EXPECT_EQ(visibleIds(reference), (Ids{3102, 3103, 3104, 3105, 3106, 3107, 3108}))
        << "positions without the attribute are not of complete total";
    reference.SetIdParentRef(3104);
    EXPECT_EQ(reference.filterText(), "ID_REFLST=3001 AND ID_PARENT_REF=3104 AND IS_FULL_RESULT<>1");
    // The parent clause sits between the list clause and the flag clause, and only the children of
    // 3104 remain.
    EXPECT_EQ(visibleIds(reference), (Ids{3105, 3106}));
    reference.SetIdRefLst(3002);
    EXPECT_EQ(reference.IdParentRef(), -1) << "a new list resets the parent filter";
    EXPECT_EQ(reference.filterText(), "ID_REFLST=3002 AND IS_FULL_RESULT<>1");
}

TEST_F(ReferenceTest, LookupsByIdRestoreThePositionWhenAsked)
{
    reference.SetCurrentIdRef(3103);
    // With restore set to true, the cursor returns to 3103 after every lookup.
    EXPECT_EQ(reference.GetCodeRefById(true, 3105), "35.11");
    EXPECT_EQ(reference.CurrentIdRef(), 3103);
    EXPECT_EQ(reference.GetNameRefById(true, 3108), "Цемент");
    EXPECT_TRUE(reference.GetIsLeafById(true, 3108));
    EXPECT_FALSE(reference.GetIsLeafById(true, 3107));
    EXPECT_TRUE(reference.GetIsFullResultById(true, 3101));
    EXPECT_FALSE(reference.GetIsFullResultById(true, 3105));
    EXPECT_EQ(reference.GetCodeRefById(true, 3203), "") << "position of another list";
    // With restore set to false, the cursor stays on the found position, so the current-field
    // readers now describe 3106.
    EXPECT_EQ(reference.GetCodeRefById(false, 3106), "35.30");
    EXPECT_EQ(reference.CurrentIdRef(), 3106);
    EXPECT_EQ(reference.CurrentNameRef(), "Пар и горячая вода");
    EXPECT_EQ(reference.CurrentParrentIdRef(), 3104);
    EXPECT_EQ(reference.GetCodeRefById(false, 9999), "");
    EXPECT_EQ(reference.CurrentIdRef(), 3106) << "not found: position unchanged";
}

TEST_F(ReferenceTest, ParentLookupIgnoresTheParentFilter)
{
    reference.SetIdParentRef(3101);
    EXPECT_EQ(visibleIds(reference), (Ids{3102, 3103}));
    // 3108 is outside the parent filter on 3101, yet its parent is still found; 3104 has no parent
    // and gives -1.
    EXPECT_EQ(reference.GetParentIdRefById(true, 3108), 3107);
    EXPECT_EQ(reference.GetParentIdRefById(true, 3104), -1);
    EXPECT_EQ(reference.GetCodeRefById(true, 3108), "") << "other lookups respect it";
    EXPECT_EQ(visibleIds(reference), (Ids{3102, 3103}));
}

TEST_F(ReferenceTest, RootIsTheCurrentPositionOrTheFirstWithoutParent)
{
    reference.SetCurrentIdRef(3104);
    // A current position without a parent is its own root; from 3108 the first parentless position
    // of the list, 3101, is returned, and the cursor comes back to 3108.
    EXPECT_EQ(reference.GetIdRoot(true), 3104);
    reference.SetCurrentIdRef(3108);
    EXPECT_EQ(reference.GetIdRoot(true), 3101);
    EXPECT_EQ(reference.CurrentIdRef(), 3108);
    reference.SetIdParentRef(3104);  // roots are found with the parent filter lifted
    EXPECT_EQ(reference.GetIdRoot(true), 3101);
    EXPECT_EQ(visibleIds(reference), (Ids{3105, 3106}));
    reference.SetIdRefLst(4242);
    EXPECT_EQ(reference.GetIdRoot(true), -1) << "empty list";
    TReference closed;
    // A reference that was never opened also answers -1.
    EXPECT_EQ(closed.GetIdRoot(true), -1);
}

TEST(UOMPositionRefTest, UnitsOfOnePositionInDocumentOrder)
{
    const auto document = sampleTemplate("rich.xml");
    TUOMPositionRef units;
    units.OpenDataPacket(document);
    units.SetIdRefLst(3001);
    // Units are filtered by position and list together, in that order in the filter text.
    units.SetIdHRC(3102);
    EXPECT_EQ(units.filterText(), "ID_REF=3102 AND ID_REFLST=3001");
    ASSERT_EQ(units.recordCount(), 2u);
    EXPECT_EQ(units.ID_UOM(), 11);
    // Selecting a unit moves to its record, while a unit the position lacks leaves the cursor
    // where it is.
    units.SetIdUOM(12);
    EXPECT_EQ(units.ID_UOM(), 12);
    EXPECT_EQ(units.FormatPosition(), "12.1");
    units.SetIdUOM(13);
    EXPECT_EQ(units.ID_UOM(), 12) << "unit not allowed: position unchanged";
    // Switching to a list that lacks position 3102 empties the view, and the unit then reads -1.
    units.SetIdRefLst(3002);
    EXPECT_EQ(units.recordCount(), 0u);
    EXPECT_EQ(units.ID_UOM(), -1);
}

TEST(UOMTest, CodesAndNamesById)
{
    const auto document = sampleTemplate("rich.xml");
    TUOM units;
    // While closed, lookups give empty text.
    EXPECT_EQ(units.GetNameByIdUOM(11), "");
    units.OpenDataPacket(document);
    EXPECT_EQ(units.CurrentIdUOM(), 11);
    EXPECT_EQ(units.GetCodeByIdUOM(15), "9902");
    EXPECT_EQ(units.GetNameByIdUOM(13), "тысяча киловатт-часов");
    EXPECT_EQ(units.GetNameByIdUOM(99), "");
    // Lookups by id do not move the cursor from the first unit.
    EXPECT_EQ(units.CurrentIdUOM(), 11);
}

TEST(RefLstTest, NamesAndTypesOfLists)
{
    TRefLst lists;
    lists.OpenDataPacket(sampleTemplate("rich.xml"));
    EXPECT_EQ(lists.GetReferenceNameById(3002), "Страны мира");
    EXPECT_EQ(lists.GetTypeRefLstById(3002), 2);
    EXPECT_EQ(lists.GetReferenceNameById(1), "");
    // An unknown list reads as type 255 with an empty name, and a template with no lists answers
    // the same way.
    EXPECT_EQ(lists.GetTypeRefLstById(1), 255);
    TRefLst none;
    none.OpenDataPacket(sampleTemplate("small.xml"));
    EXPECT_EQ(none.GetTypeRefLstById(3002), 255);
    EXPECT_EQ(none.NAME_REFLST(), "");
}

}  // namespace
}  // namespace ovidat::templates
