/*
 * Tests the template readers over the sample rich.xml: the form, its parts, its tables, and the
 * row, graph and cell datasets tied to the current table. Each test opens its readers on a fresh
 * document with OpenDataPacket. The tests move the current table with SetIdTable or SetIdPart and
 * check that detail datasets, the dead-cell list and lookups follow it. They also check that
 * closed datasets read -1, empty strings or false, and which cells CanEditingGraphCell allows for
 * each cell kind.
 */
#include <gtest/gtest.h>

#include "TemplateSamples.h"
#include "templates/DescriptionGraphCell.h"
#include "templates/DescriptionPart.h"
#include "templates/DescriptionTable.h"
#include "templates/FormTemplate.h"

namespace ovidat::templates {
namespace {

using test::sampleTemplate;

class DescriptionTableTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for every test, so no test sees positions or filters left by
    // another.
    TemplateDocument document = sampleTemplate("rich.xml");
};

TEST_F(DescriptionTableTest, ClosedDatasetsReadEmptyValues)
{
    TDescriptionTable table;
    EXPECT_FALSE(table.active());
    EXPECT_EQ(table.IdTable(), -1);
    EXPECT_EQ(table.NAME_DTABLE(), "");
    EXPECT_FALSE(table.PriorityRow());
    EXPECT_EQ(table.WidthCodeColumn(), -1);
    EXPECT_EQ(table.DescriptionRow().GetCodeDRowByIdDRow(true, 3501), -1);
    TFormTemplate form;
    form.open();  // nothing loaded: stays closed
    EXPECT_FALSE(form.active());
    EXPECT_EQ(form.VER_NUMBER(), -1);

    // Opening puts the first table, 3301, in place, whose dead-cell list contains row 3501, graph
    // 3405, position -1.
    table.OpenDataPacket(document);
    EXPECT_FALSE(table.CanEditingGraphCell(3501, 3405, -1));
    table.close();
    EXPECT_EQ(table.IdTable(), -1);
    EXPECT_TRUE(table.CanEditingGraphCell(3501, 3405, -1)) << "no current table, no dead cells";
    EXPECT_EQ(table.DescriptionRow().recordCount(), 0u);
}

TEST_F(DescriptionTableTest, FormTemplateAndPartReaders)
{
    TFormTemplate form;
    form.OpenDataPacket(document);
    EXPECT_EQ(form.ID_FT(), 3101);
    EXPECT_EQ(form.IdPeriodType(), 4);
    EXPECT_EQ(form.IdRefLstDetailing(), -1);
    EXPECT_EQ(form.INDEX_FT(), "1-п (натура)");
    EXPECT_EQ(form.VER_NUMBER(), 27);
    EXPECT_FALSE(form.IS_HAVE_DETAIL());

    TDescriptionPart part;
    part.OpenDataPacket(document);
    EXPECT_EQ(part.recordCount(), 2u);
    EXPECT_EQ(part.IdPart(), 3201);
    // After next the second part is current; a further next runs past the end, and IdPart then
    // reads -1.
    ASSERT_TRUE(part.next());
    EXPECT_EQ(part.NamePart(), "Экспорт продукции");
    EXPECT_EQ(part.NUMBER_DPART(), 2);
    EXPECT_FALSE(part.next());
    EXPECT_EQ(part.IdPart(), -1);
}

TEST_F(DescriptionTableTest, DetailsFollowTheCurrentTable)
{
    TDescriptionTable table;
    table.OpenDataPacket(document);
    EXPECT_EQ(table.IdTable(), 3301);
    auto& rows = table.DescriptionRow();
    EXPECT_EQ(rows.recordCount(), 3u);
    EXPECT_EQ(rows.IdRow(), 3501);
    EXPECT_EQ(table.DescriptionGraphP().recordCount(), 6u);

    // rows is a reference taken earlier and now holds the three rows of table 3303, codes 400, 410
    // and 490.
    table.SetIdTable(3303);
    EXPECT_EQ(table.NUMBER_DTABLE(), 3);
    ASSERT_EQ(rows.recordCount(), 3u);
    std::vector<std::int32_t> codes;
    for (bool more = rows.first(); more; more = rows.next()) codes.push_back(rows.CODE_DROW());
    EXPECT_EQ(codes, (std::vector<std::int32_t>{400, 410, 490}));
    rows.first();
    // With true the lookup finds the row and then returns to where the cursor stood (3531 after
    // first); with false it leaves the cursor on the row it found.
    EXPECT_EQ(rows.GetCodeDRowByIdDRow(true, 3501), -1) << "row of another table";
    EXPECT_EQ(rows.GetCodeDRowByIdDRow(true, 3533), 490);
    EXPECT_EQ(rows.IdRow(), 3531) << "position restored";
    EXPECT_EQ(rows.GetCodeDRowByIdDRow(false, 3533), 490);
    EXPECT_EQ(rows.IdRow(), 3533);
    EXPECT_EQ(rows.NameRow(), "Всего на экспорт");
}

TEST_F(DescriptionTableTest, PartFilterAndTablePositioning)
{
    TDescriptionTable table;
    table.OpenDataPacket(document);
    table.SetIdPart(3202);
    // The filter keeps the one table of part 3202, 3303, and makes it current.
    EXPECT_EQ(table.filterText(), "ID_DPART=3202");
    EXPECT_EQ(table.recordCount(), 1u);
    EXPECT_EQ(table.IdTable(), 3303);

    table.SetIdTable(3302);  // lifts the part filter
    EXPECT_EQ(table.IdTable(), 3302);
    EXPECT_EQ(table.recordCount(), 3u);
    EXPECT_TRUE(table.PriorityRow());
    EXPECT_EQ(table.ID_UOM(), -1);
    EXPECT_EQ(table.FormatTable(), "");

    table.SetIdPart(3202);  // the same part again filters again
    EXPECT_EQ(table.recordCount(), 1u);

    // An unknown id leaves the dataset inactive, as -1 does below; a later valid id brings it
    // back.
    table.SetIdTable(9999);
    EXPECT_FALSE(table.active());
    table.SetIdTable(3301);
    EXPECT_EQ(table.NAME_DTABLE(), "Объем промышленного производства");
    EXPECT_EQ(table.HeightHeader(), 80);
    table.SetIdTable(-1);
    EXPECT_FALSE(table.active());
}

TEST_F(DescriptionTableTest, DeadCellListComparesTheTripleExactly)
{
    TDescriptionTable table;
    table.OpenDataPacket(document);
    table.SetIdTable(3301);
    EXPECT_FALSE(table.CanEditingGraphCell(3501, 3405, -1));
    // The list matches row, graph and position together: the same cell with position 3105 is not
    // listed for table 3301.
    EXPECT_TRUE(table.CanEditingGraphCell(3501, 3405, 3105)) << "a cell without position matches only -1";
    EXPECT_TRUE(table.CanEditingGraphCell(3501, 3404, -1));
    EXPECT_FALSE(table.CanEditingGraphCell(3503, 3406, -1));

    table.SetIdTable(3302);  // the list follows the table
    EXPECT_TRUE(table.CanEditingGraphCell(3501, 3405, -1));
    EXPECT_FALSE(table.CanEditingGraphCell(3511, 3412, 3105));
    EXPECT_TRUE(table.CanEditingGraphCell(3511, 3412, 3102));
}

TEST_F(DescriptionTableTest, GraphLookupsAndGraphsWithoutUnit)
{
    TDescriptionTable table;
    table.OpenDataPacket(document);
    auto& graphs = table.DescriptionGraphP();
    EXPECT_TRUE(graphs.HaveGraphPrographWithoutUOM());
    table.SetIdTable(3303);
    EXPECT_FALSE(graphs.HaveGraphPrographWithoutUOM());
    // With true, graph 3431 stays current while 3432's unit, 15, is returned.
    EXPECT_EQ(graphs.GetIdUOMByIdDGP(true, 3432), 15);
    EXPECT_EQ(graphs.IdGraph(), 3431);
    graphs.SetIdGraph(3432);
    EXPECT_EQ(graphs.NumberGraph(), 2);
    EXPECT_EQ(graphs.FormatGraph(), "12.1");
    graphs.SetIdGraph(3401);  // another table's graph: not visible, position kept
    EXPECT_EQ(graphs.IdGraph(), 3432);

    // A graph dataset tied to no table reads every graph; the lookup with false moves it onto
    // 3404, whose parent, leaf flag and level follow.
    TDescriptionGraphP all;
    all.OpenDataPacket(document);
    EXPECT_EQ(all.GetIdUOMByIdDGP(false, 3404), -1);
    EXPECT_EQ(all.ID_PARENT_DGP(), 3403);
    EXPECT_TRUE(all.ISLEAF());
    EXPECT_EQ(all.LVL(), 2);
    EXPECT_EQ(all.GetIdUOMByIdDGP(true, 9999), -1);
}

// One case for TDescriptionGraphCell: cell kind, table, row, graph, position (ref) and the
// expected answer.
struct CellCase {
    int kind;
    std::int64_t table, row, graph, ref;
    bool editable;
};

TEST_F(DescriptionTableTest, GraphCellEditingByCellKind)
{
    TDescriptionGraphCell cells;
    EXPECT_FALSE(cells.CanEditingGraphCell(1, 3301, 3502, 3401, -1)) << "closed";
    cells.OpenDataPacket(document);
    // For kind 1 the position does not matter: ref 777 on row 3501, graph 3405 is refused like -1,
    // and row 3511, graph 3412 is refused even with -1. Kind 6 compares it: 3105 is refused on
    // table 3302 but allowed on 3301. Kinds 3 and 255 refuse row 3502, graph 3401.
    const CellCase cases[] = {
        {1, 3301, 3501, 3405, -1, false},   {1, 3301, 3501, 3404, -1, true},    {5, 3301, 3503, 3406, -1, false},
        {1, 3301, 3501, 3405, 777, false},  {6, 3302, 3511, 3412, 3105, false}, {6, 3302, 3511, 3412, 3102, true},
        {7, 3303, 3531, 3431, 3203, false}, {6, 3301, 3501, 3405, 3105, true},  {1, 3302, 3511, 3412, -1, false},
        {255, 3301, 3502, 3401, -1, false}, {3, 3301, 3502, 3401, -1, false},
    };
    // The streamed values name the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(cells.CanEditingGraphCell(c.kind, c.table, c.row, c.graph, c.ref), c.editable)
            << c.kind << " " << c.row << " " << c.graph << " " << c.ref;
}

}  // namespace
}  // namespace ovidat::templates
