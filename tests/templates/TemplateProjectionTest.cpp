/*
 * Checks how a loaded template document is projected into flat datasets: which fields each record
 * takes, how the records are ordered, and how absent or unreadable attributes become empty values.
 * column pulls one field from each record through a member pointer, so a whole ordering can be
 * compared in one assertion. The last tests pin the text converters underneath: numbers are
 * floored from any numeric form, integers outside their type read as empty, and dates accept only
 * eight digits or ISO form.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TemplateSamples.h"
#include "templates/AttributeValues.h"

namespace ovidat::templates {
namespace {

using test::sampleTemplate;

// Both template arguments are deduced from the member pointer, so the result's element type is the
// field's own type.
template <class Record, class Field>
std::vector<Field> column(const std::vector<Record>& records, Field Record::*field)
{
    std::vector<Field> values;
    for (const auto& r : records) values.push_back(r.*field);
    return values;
}

using Ids = std::vector<std::int64_t>;

TEST(TemplateProjectionTest, FormTemplateTakesTheDescription)
{
    const auto data = sampleTemplate("small.xml").datasets();
    ASSERT_EQ(data->formTemplate.size(), 1u);
    const auto& form = data->formTemplate[0];
    EXPECT_EQ(form.ID_FT, 1101);
    EXPECT_EQ(form.INDEX_FT, "1-т (кратк)");
    EXPECT_EQ(form.NAME_FT, "Отчет о численности и заработной плате работников");
    EXPECT_EQ(form.OKUD_FT, "0601012");
    EXPECT_EQ(form.ID_ESNT, 1);
    EXPECT_EQ(form.ID_PT, 3);
    // An absent attribute reads as empty rather than as zero.
    EXPECT_TRUE(isEmpty(form.ID_REFLST));
    EXPECT_EQ(form.IS_HAVE_DETAIL, 0);
    EXPECT_EQ(form.INDEX_TEMPLATE, "1-т (кратк) 2024");
    EXPECT_EQ(form.VER_NUMBER, 3);
    // A template that has a detailing list fills this field.
    EXPECT_EQ(sampleTemplate("detailing.xml").datasets()->formTemplate.at(0).ID_REFLST, 2001);
}

TEST(TemplateProjectionTest, TablesCarryTheirPartAndComeInTableOrder)
{
    const auto data = sampleTemplate("rich.xml").datasets();
    EXPECT_EQ(column(data->descriptionTable, &DescriptionTableRecord::ID_DTABLE), (Ids{3301, 3302, 3303}));
    // Each table carries the id of the part it sits in; the first two tables share one part.
    EXPECT_EQ(column(data->descriptionTable, &DescriptionTableRecord::ID_DPART), (Ids{3201, 3201, 3202}));
    const auto& priority = data->descriptionTable[1];
    EXPECT_EQ(priority.IS_PRIORITY_ROW, 1);
    // The priority table has no unit and an empty format.
    EXPECT_TRUE(isEmpty(priority.ID_UOM));
    EXPECT_TRUE(priority.FORMAT_UOM.empty());
    const auto& first = data->descriptionTable[0];
    EXPECT_EQ(first.NUMBER_DTABLE, 1);
    EXPECT_EQ(first.FORMAT_UOM, "12.1");
    EXPECT_EQ(first.NAME_HEADER_GRAPH, "Наименование показателя");
    EXPECT_EQ(first.WIDTH_COL_NAME, 300);
    EXPECT_EQ(column(data->descriptionPart, &DescriptionPartRecord::NAME_DPART),
              (std::vector<std::string_view>{"Производство промышленной продукции", "Экспорт продукции"}));
}

TEST(TemplateProjectionTest, RowsOfAllTablesComeOrderedByTableAndNumber)
{
    const auto data = sampleTemplate("rich.xml").datasets();
    // Rows of the first table come before those of the second, and within a table they are ordered
    // by number; the third row, 3503, has code 200.
    EXPECT_EQ(column(data->descriptionRow, &DescriptionRowRecord::ID_DROW),
              (Ids{3501, 3502, 3503, 3511, 3531, 3532, 3533}));
    const auto& freeBlock = data->descriptionRow[2];
    EXPECT_EQ(freeBlock.ID_DTABLE, 3301);
    EXPECT_EQ(freeBlock.CODE_DROW, 200);
    EXPECT_EQ(freeBlock.TYPE_ROW, 2);
    EXPECT_EQ(freeBlock.FORMAT_UOM, "+12.1");
    EXPECT_TRUE(isEmpty(freeBlock.ID_REFLST));
    EXPECT_TRUE(isEmpty(freeBlock.ID_UOM));
    // Reference-block rows name the list they draw their positions from.
    const auto& block = data->descriptionRow[5];
    EXPECT_EQ(block.ID_REFLST, 3002);
    EXPECT_EQ(block.TYPE_ROW, 4);
}

TEST(TemplateProjectionTest, GraphsComeOrderedByTableLevelAndNumber)
{
    const auto data = sampleTemplate("rich.xml").datasets();
    // Within a table, top-level graphs come before sub-graphs, so graph 3406 on level 1 precedes
    // 3404 and 3405, the level-2 children of 3403.
    EXPECT_EQ(column(data->descriptionGraphP, &DescriptionGraphPRecord::ID_DGP),
              (Ids{3401, 3402, 3403, 3406, 3404, 3405, 3411, 3412, 3431, 3432}));
    const auto& top = data->descriptionGraphP[0];
    // Top-level graphs keep an empty parent, unlike root positions, whose parent reads -1.
    EXPECT_TRUE(isEmpty(top.ID_PARENT_DGP));
    EXPECT_TRUE(isEmpty(top.ID_UOM));
    EXPECT_EQ(top.WIDTH_GRAPH, 100);
    const auto& sub = data->descriptionGraphP[4];
    EXPECT_EQ(sub.ID_PARENT_DGP, 3403);
    EXPECT_EQ(sub.LVL, 2);
    EXPECT_EQ(sub.ISLEAF, 1);
    EXPECT_EQ(data->descriptionGraphP[3].FORMAT_UOM, "-12.1");
    EXPECT_EQ(data->descriptionGraphP[8].ID_UOM, 11);
}

TEST(TemplateProjectionTest, DeadCellsAreOrderedAndKeepAnAbsentPositionEmpty)
{
    const auto data = sampleTemplate("rich.xml").datasets();
    const auto& cells = data->descriptionGraphCell;
    ASSERT_EQ(cells.size(), 4u);
    // Cells are ordered by table, then by row.
    EXPECT_EQ(column(cells, &DescriptionGraphCellRecord::ID_DTABLE), (Ids{3301, 3301, 3302, 3303}));
    EXPECT_EQ(column(cells, &DescriptionGraphCellRecord::ID_DROW), (Ids{3501, 3503, 3511, 3531}));
    // A cell with no position keeps ID_REF empty, while a cell tied to a position holds that
    // position's id.
    EXPECT_TRUE(isEmpty(cells[0].ID_REF));
    EXPECT_EQ(cells[2].ID_REF, 3105);
}

TEST(TemplateProjectionTest, PositionsAreOrderedByIdWithParentMinusOneAtTheRoots)
{
    const auto data = sampleTemplate("rich.xml").datasets();
    EXPECT_EQ(column(data->reference, &ReferenceRecord::ID_REF),
              (Ids{3101, 3102, 3103, 3104, 3105, 3106, 3107, 3108, 3201, 3202, 3203, 3204, 3205}));
    const auto& root = data->reference[0];
    // Root positions carry -1 as their parent, not an empty value.
    EXPECT_EQ(root.ID_PARENT_REF, -1);
    EXPECT_EQ(root.IS_FULL_RESULT, 1);
    EXPECT_EQ(root.ID_REFLST, 3001);
    const auto& electricity = data->reference[4];
    EXPECT_EQ(electricity.ID_PARENT_REF, 3104);
    EXPECT_EQ(electricity.CODE_REF, "35.11");
    // A position without the attribute leaves IS_FULL_RESULT empty.
    EXPECT_TRUE(isEmpty(electricity.IS_FULL_RESULT));
    // Codes are kept as text, so leading zeros survive.
    EXPECT_EQ(data->reference[10].CODE_REF, "051");
    EXPECT_EQ(data->reference[10].ID_REFLST, 3002);
}

TEST(TemplateProjectionTest, UnitsOfPositionsKeepDocumentOrderWithinAPosition)
{
    const auto data = sampleTemplate("rich.xml").datasets();
    const auto& units = data->uomByReference;
    // Within a position the units keep document order, so 3102 lists unit 11 and then unit 12.
    EXPECT_EQ(column(units, &UOMByReferenceRecord::ID_REF), (Ids{3102, 3102, 3103, 3105, 3106, 3108}));
    EXPECT_EQ(column(units, &UOMByReferenceRecord::ID_UOM), (Ids{11, 12, 11, 13, 14, 11}));
    EXPECT_EQ(units[4].FORMAT_UOM, "+12");
    EXPECT_EQ(units[0].ID_REFLST, 3001);
    // The unit list itself is ordered by id.
    EXPECT_EQ(column(data->uomList, &UOMRecord::ID_UOM), (Ids{11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(data->uomList[4].CODE_UOM, "9902");
    EXPECT_EQ(column(data->referenceList, &ReferenceListRecord::TYPE_REFLST), (std::vector<std::int16_t>{1, 2}));
}

TEST(TemplateProjectionTest, PeriodsAreOrderedByTypeAndIdWithTheirDates)
{
    using namespace std::chrono;
    const auto data = sampleTemplate("small.xml").datasets();
    ASSERT_EQ(data->periodType.size(), 1u);
    EXPECT_EQ(data->periodType[0].NAME_PT, "Месячная");
    EXPECT_EQ(column(data->period, &PeriodRecord::ID_P), (Ids{202401, 202402, 202403}));
    const auto& february = data->period[1];
    EXPECT_EQ(february.ID_PT, 3);
    EXPECT_EQ(february.BEGINDATE_P, 2024y / February / 1);
    // Both ends of a period are stored; the end date falls on the 29th because 2024 is a leap
    // year.
    EXPECT_EQ(february.FINALDATE_P, 2024y / February / 29);
    EXPECT_EQ(data->period[2].IS_LONG_TIME_STORE, 1);
}

TEST(TemplateProjectionTest, TemplateWithoutReferencesHasEmptyReferenceDatasets)
{
    const auto data = sampleTemplate("small.xml").datasets();
    // A template without references yields empty reference datasets while its rows are still
    // present.
    EXPECT_TRUE(data->reference.empty());
    EXPECT_TRUE(data->uomByReference.empty());
    EXPECT_TRUE(data->referenceList.empty());
    EXPECT_EQ(data->descriptionRow.size(), 3u);
}

TEST(TemplateProjectionTest, DocumentWithoutTemplateRootProjectsEmptyDatasets)
{
    // A root other than TEMPLATE_ROOT projects nothing, even when a description element sits below
    // it, and a default-constructed document behaves the same way.
    const auto data = TemplateDocument::parse(
                          "<REPORT_ROOT><TEMPLATE_GSN><DESCRIPTION ID_FT=\"5\"/></TEMPLATE_GSN>"
                          "</REPORT_ROOT>")
                          .datasets();
    EXPECT_TRUE(data->formTemplate.empty());
    EXPECT_TRUE(TemplateDocument().datasets()->descriptionTable.empty());
}

TEST(TemplateProjectionTest, AttributesWithEntitiesAreReadWhole)
{
    const auto data =
        TemplateDocument::parse(
            "<TEMPLATE_ROOT><TEMPLATE_GSN><DESCRIPTION ID_FT=\"7\" NAME_FT=\"Отчет &quot;А&quot; &amp; Б\"/>"
            "</TEMPLATE_GSN></TEMPLATE_ROOT>")
            .datasets();
    // Entities inside the attribute are decoded, and the value is read up to its closing quote.
    EXPECT_EQ(data->formTemplate.at(0).NAME_FT, "Отчет \"А\" & Б");
}

// Input text paired with the floor expected from it, or with nullopt where the text must not read
// as a number.
struct NumberCase {
    const char* text;
    std::optional<std::int64_t> expected;
};

TEST(TemplateProjectionTest, NumbersAreTheFloorOfTheirNumericValue)
{
    // The result is the floor, not a truncation: -3.1 gives -4 and -0.5 gives -1, while -3.0 stays
    // -3. Surrounding spaces, a sign, a leading point and exponents are accepted; trailing
    // letters, a bare sign or point, and values beyond int64 read as empty.
    const NumberCase cases[] = {
        {"12", 12},
        {" 7 ", 7},
        {"3.9", 3},
        {"-3.1", -4},
        {"-3.0", -3},
        {"-0.5", -1},
        {"+5", 5},
        {".5", 0},
        {"1e3", 1000},
        {"2.5E1", 25},
        {"9223372036854775807", INT64_MAX},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(floorOfNumber(c.text), c.expected) << c.text;
    // A value that fits int64 but not the target type, such as 40000 for int16, also reads as
    // empty.
    EXPECT_TRUE(isEmpty(toNumber<std::int16_t>("40000")));
    EXPECT_EQ(toNumber<std::int16_t>("-32767"), -32767);
    EXPECT_TRUE(isEmpty(toId("не число")));
}

TEST(TemplateProjectionTest, DatesAreEightDigitsOrIsoOtherwiseEmpty)
{
    using namespace std::chrono;
    EXPECT_EQ(toDate("20240229"), 2024y / February / 29);
    EXPECT_EQ(toDate("2024-12-31"), 2024y / December / 31);
    // Calendar checks apply, so February 29 of 2023 and month 13 fail, as do other separators and
    // short or non-digit text.
    for (const char* bad : {"20230229", "20241332", "2024", "", "2024/01/01", "abcdefgh"})
        EXPECT_FALSE(toDate(bad).ok()) << bad;
}

}  // namespace
}  // namespace ovidat::templates
