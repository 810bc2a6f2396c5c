/*
 * Builds templates from the samples with TTAVRO_TEMPLATE_BUILDER and checks the resulting object
 * tree: tables by number, rows by code, leaf graphs by number, positions by list and code, units
 * by code, and dead cells. The build helper sets the XML, builds, and hands back the builder's
 * template, so each test keeps its builder alive while it reads. The last test shows that building
 * again replaces the template and that a failed parse clears it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "TemplateSamples.h"
#include "templates/TAVRO_TEMPLATE_BUILDER.h"

namespace ovidat::templates {
namespace {

using test::sampleTemplateText;

// Relies on BuildTemplate throwing on failure, since Template() is dereferenced here without a
// null check.
const TTAVRO_Template& build(TTAVRO_TEMPLATE_BUILDER& builder, const std::string& name)
{
    builder.SetXml(sampleTemplateText(name));
    builder.BuildTemplate();
    return *builder.Template();
}

TEST(TemplateBuilderTest, TablesRowsAndDeadCellsByTheirCodes)
{
    TTAVRO_TEMPLATE_BUILDER builder;
    const auto& tpl = build(builder, "rich.xml");
    EXPECT_EQ(tpl.fID_FT, 3101);
    EXPECT_EQ(tpl.fTableDict.size(), 3u);
    const TTAVRO_Table* table = tpl.GetTable("1");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->fID_DTABLE, 3301);
    EXPECT_EQ(table->fID_UOM, 16);
    EXPECT_EQ(table->fFORMAT_UOM, "12.1");
    EXPECT_EQ(table->fIS_PRIORITY_ROW, 0);
    const TTAVRO_Row* freeBlock = table->GetRow("200");
    ASSERT_NE(freeBlock, nullptr);
    EXPECT_EQ(freeBlock->fTYPE_ROW, 2);
    EXPECT_EQ(freeBlock->fId_drow, 3503);
    // A missing unit or list comes out as -1 and a missing format as the text -1, whereas the
    // projected datasets keep these values empty.
    EXPECT_EQ(freeBlock->fID_UOM, -1);
    EXPECT_EQ(freeBlock->fid_reflst, -1);
    EXPECT_EQ(freeBlock->fFORMAT_UOM, "+12.1");
    EXPECT_EQ(table->GetRow("100")->fFORMAT_UOM, "-1");
    EXPECT_EQ(table->GetRow("999"), nullptr);
    // Row 3501 has a dead cell in graph 3405 only for the no-position case -1; asking with
    // position 3105 finds none.
    EXPECT_TRUE(table->IsDeathGraph(3501, 3405, -1));
    EXPECT_FALSE(table->IsDeathGraph(3501, 3405, 3105));
    EXPECT_EQ(tpl.GetTable("4"), nullptr);

    const TTAVRO_Table* priority = tpl.GetTable("2");
    EXPECT_EQ(priority->fIS_PRIORITY_ROW, 1);
    EXPECT_EQ(priority->fID_UOM, -1);
    // The priority table has neither a unit nor a format, so both read as -1.
    EXPECT_EQ(priority->fFORMAT_UOM, "-1");
    EXPECT_EQ(priority->GetRow("300")->fid_reflst, 3001);
    // The dead cells of this table are tied to position 3105.
    EXPECT_TRUE(priority->IsDeathGraph(3511, 3412, 3105));
}

TEST(TemplateBuilderTest, LeafGraphsAreNumberedInDocumentOrder)
{
    TTAVRO_TEMPLATE_BUILDER builder;
    const auto& tpl = build(builder, "rich.xml");
    const TTAVRO_Table* table = tpl.GetTable("1");
    // Only leaf graphs get numbers, five of them in the first table.
    ASSERT_EQ(table->fGraphDict.size(), 5u);
    const std::map<int, std::int64_t> expected{{1, 3401}, {2, 3402}, {3, 3404}, {4, 3405}, {5, 3406}};
    for (const auto& [number, graph] : expected) EXPECT_EQ(table->GetGraph(number)->fID_DGP, graph) << number;
    // Graphs can be looked up by their number given as text or as an integer.
    EXPECT_EQ(table->GetGraph("5")->fFORMAT_UOM, "-12.1");
    EXPECT_EQ(table->GetGraph(1)->fFORMAT_UOM, "");
    EXPECT_EQ(table->GetGraph(6), nullptr);
    // All leaves: document order, unlike the order maps.
    EXPECT_EQ(tpl.GetTable("2")->GetGraph(1)->fID_DGP, 3412);
    EXPECT_EQ(tpl.GetTable("3")->GetGraph(2)->fID_UOM, 15);
}

TEST(TemplateBuilderTest, PositionsWithTheirUnitsAndUnitsByCode)
{
    TTAVRO_TEMPLATE_BUILDER builder;
    const auto& tpl = build(builder, "rich.xml");
    const TTAVRO_ref* milk = tpl.GetRef(3001, "10.51");
    ASSERT_NE(milk, nullptr);
    EXPECT_EQ(milk->fId_ref, 3102);
    EXPECT_EQ(milk->UomCount(), 2);
    EXPECT_EQ(milk->GetID_UOM(), 11);
    EXPECT_EQ(milk->FORMAT_UOM_DEFAULT(), "12.3");
    // Unit indexes start at 0 in document order: unit 11 comes first and unit 12 sits at index 1,
    // so index 2 lies past the two units and reads as -1.
    EXPECT_EQ(milk->FormatAt(1), "12.1");
    EXPECT_EQ(milk->FormatAt(2), "-1");
    EXPECT_EQ(milk->UomIndex(12), 1);
    EXPECT_EQ(milk->UomIndex(13), -1);
    const TTAVRO_ref* armenia = tpl.GetRef(3002, "051");
    ASSERT_NE(armenia, nullptr);
    EXPECT_EQ(armenia->GetID_UOM(), -1);
    EXPECT_EQ(armenia->FORMAT_UOM_DEFAULT(), "-1");
    // Codes match as exact text, so 51 does not find 051, and a code is found only under its own
    // list.
    EXPECT_EQ(tpl.GetRef(3002, "51"), nullptr);
    EXPECT_EQ(tpl.GetRef(3001, "051"), nullptr);
    EXPECT_EQ(tpl.GetUOM("9902")->fID_UOM, 15);
    EXPECT_EQ(tpl.GetUOM("000"), nullptr);
}

TEST(TemplateBuilderTest, BuildingAgainReplacesTheTemplate)
{
    TTAVRO_TEMPLATE_BUILDER builder;
    EXPECT_THROW(builder.BuildTemplate(), TemplateBuildError) << "nothing parsed yet";
    build(builder, "rich.xml");
    const auto& small = build(builder, "small.xml");
    EXPECT_EQ(small.fID_FT, 1101);
    EXPECT_EQ(small.fTableDict.size(), 1u);
    EXPECT_TRUE(small.fRefDict.empty());
    // A failed parse drops the previously built template.
    EXPECT_THROW(builder.SetXml("<TEMPLATE_ROOT>"), XmlParseError);
    EXPECT_EQ(builder.Template(), nullptr);
}

}  // namespace
}  // namespace ovidat::templates
