/*
 * Exercises TInputTable::BuildTable, which turns one template table and the report's stored rows
 * into grid records, columns and graph bands. The fixture supplies a report, the sample template,
 * a scripted UI and a row id source. Each test builds a table by id and inspects records, display
 * texts, column visibility and merges. The second group covers column width layout files, an
 * unknown table id, and the check made before leaving a table with an open editor.
 */
#include <filesystem>

#include "InputTableTestSupport.h"

namespace ovidat::reports::test {
namespace {

using Build = InputTableFixture;

TEST_F(Build, FixedRowsAFreeBlockAndItsEmptyInputRowInTemplateOrder)
{
    // The industry table gives two fixed rows, then a free block header, then the block's empty
    // input row numbered 1.
    table.BuildTable(kIndustryTable);
    ASSERT_EQ(table.RecordCount(), 4);
    const std::vector<std::pair<TRecordKind, std::int32_t>> expected = {
        {TRecordKind::FixedRow, 0}, {TRecordKind::FixedRow, 0}, {TRecordKind::FreeBlock, 0}, {TRecordKind::FreeRow, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table.Record(i).Kind, expected[static_cast<std::size_t>(i)].first) << i;
        EXPECT_EQ(table.Record(i).Number, expected[static_cast<std::size_t>(i)].second) << i;
    }
    EXPECT_EQ(table.DisplayText(0, fldName), "Объем промышленного производства в фактических отпускных ценах");
    // The free block header and its input row both show the block's code, 200.
    EXPECT_EQ(table.DisplayText(2, fldCode), "200");
    EXPECT_EQ(table.DisplayText(3, fldCode), "200");
    EXPECT_EQ(table.Record(3).IdRefList, -1);
    // BlockCounter is the number of the block's empty input row, which is 1 while the block has no
    // rows.
    EXPECT_EQ(table.BlockCounter(3503), 1);
    EXPECT_EQ(table.TableCaption(), "Таблица 1. Объем промышленного производства");
    EXPECT_EQ(table.UnitLabel(), "тысяча рублей");
    EXPECT_TRUE(table.UnitLabelVisible());
    EXPECT_TRUE(table.IsColumnVisible(fldNumber));
    EXPECT_FALSE(table.IsColumnVisible(fldUom));
    // The first editable cell is record 0 in the first value column.
    EXPECT_EQ(table.FFirstEditingGC(), std::make_pair(0, value(0)));
    // The missing fixed rows were added to the report and the records know them.
    EXPECT_EQ(rowsOf(3501), 1u);
    EXPECT_NE(table.Record(0).IdRow, -1);
}

TEST_F(Build, LeafColumnsAreNumberedAndBandsFollowTheGraphTree)
{
    table.BuildTable(kIndustryTable);
    // The fixed fields come first, followed by one column per leaf graph; value(i) gives the
    // column of leaf i.
    ASSERT_EQ(table.ColumnCount(), kFixedFieldCount + 5);
    EXPECT_EQ(table.columns()[fldName].BandCaption, "Наименование показателя");
    EXPECT_EQ(table.columns()[fldName].Width, 300);
    for (int leaf = 0; leaf < 5; ++leaf)
        EXPECT_EQ(table.columns()[static_cast<std::size_t>(value(leaf))].Caption, std::to_string(leaf + 1));
    const auto& bands = table.graphBands();
    // Band 2 is a parent band with no column of its own (-1). Its width is the sum of its two
    // leaves at 90 each, which is 180.
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[2].Caption, "Из графы 1");
    ASSERT_EQ(bands[2].Children.size(), 2u);
    EXPECT_EQ(bands[2].Column, -1);
    EXPECT_EQ(bands[2].Width, 180);
    EXPECT_EQ(bands[2].Children[1].Column, value(3));
    EXPECT_EQ(table.FGraphPrographList()[3].IdDGP, 3405);
    EXPECT_EQ(table.FGraphPrographList()[4].Format, "-12.1");
    // Eleven columns are hidden, and the unit column comes first among them.
    const std::vector<int> hidden = table.HiddenColumns();
    EXPECT_EQ(hidden.front(), fldUom);
    EXPECT_EQ(hidden.size(), 11u);
}

TEST_F(Build, GraphsWithOwnUnitsHideTheUnitColumnAndLabel)
{
    // Every graph of the export table has its own unit, so neither the unit column nor the unit
    // label is shown.
    table.BuildTable(kExportTable);
    EXPECT_FALSE(table.IsColumnVisible(fldUom));
    EXPECT_FALSE(table.UnitLabelVisible());
    EXPECT_EQ(table.graphBands()[0].Caption, "Количество, тонна");
    EXPECT_EQ(table.graphBands()[1].Caption, "Стоимость, тысяча долларов США");
    // Blocks in NUMBER_DROW order, each a header line and an empty input row numbered 1.
    ASSERT_EQ(table.RecordCount(), 5);
    EXPECT_EQ(table.Record(0).Kind, TRecordKind::Block1);
    EXPECT_EQ(table.Record(1).Kind, TRecordKind::Block1Row);
    EXPECT_EQ(table.Record(1).Number, 1);
    EXPECT_EQ(table.Record(2).Kind, TRecordKind::Block2);
    EXPECT_EQ(table.Record(3).Kind, TRecordKind::Block2Row);
    EXPECT_EQ(table.Record(4).Kind, TRecordKind::FixedRow);
    EXPECT_EQ(table.Record(1).RefListType, 2);
    // The first editable cell is the name of the first block row, because block rows choose a
    // position.
    EXPECT_EQ(table.FFirstEditingGC(), std::make_pair(1, static_cast<int>(fldName)));
}

TEST_F(Build, StoredNumbersAreRenumberedWithoutGapsAndUnitsOfAPositionStayTogether)
{
    RowsTable& rows = report.datasets().rows();
    const auto add = [&](std::int64_t id, std::int32_t number, std::int64_t ref, std::int64_t unit) {
        ReportRow row;
        row.ID_ROWRPT = id;
        row.ID_DROW = 3511;
        row.ID_DTABLE = kProductTable;
        row.TYPE_ROW = 3;
        row.NUMBER_ROW = number;
        row.ID_REF = ref;
        row.ID_UOM = unit;
        row.ID_REFLST = 3001;
        rows.append(row);
    };
    // Two rows share id 1 and position 3102, with units 12 and 11, and a third row has number 9.
    // Build renumbers 5 and 9 to 1 and 2 and keeps both unit rows under number 1, sorted by unit
    // name. The empty row gets 3.
    add(1, 5, 3102, 12);
    add(1, 5, 3102, 11);
    add(2, 9, 3103, 11);
    report.SetValueGraphCell("1", "7.5", 12, 3411, 1);
    table.BuildTable(kProductTable);
    ASSERT_EQ(table.RecordCount(), 5);
    EXPECT_TRUE(table.IsColumnVisible(fldUom));
    // One position split by units: number 1 twice, sorted by unit name; then 2; then the empty row 3.
    EXPECT_EQ(table.Record(1).Number, 1);
    EXPECT_EQ(table.DisplayText(1, fldUom), "тонна");
    EXPECT_EQ(table.Record(2).Number, 1);
    EXPECT_EQ(table.DisplayText(2, fldUom), "тысяча литров");
    EXPECT_EQ(table.Record(2).Values[0], "7.5");
    EXPECT_EQ(table.Record(3).Number, 2);
    EXPECT_EQ(table.Record(4).Number, 3);
    EXPECT_EQ(table.DisplayText(1, fldName), "Молоко и сливки");
    EXPECT_EQ(table.DisplayText(1, fldCode), "10.51");
    // Each unit record takes its own format.
    EXPECT_EQ(table.Record(1).Format, "12.3");
    EXPECT_EQ(table.Record(2).Format, "12.1");
    // Records of one position merge in the name column but not in the unit column, and never
    // across positions. MergedGroup gives the span of records 1..2.
    EXPECT_TRUE(table.RecordsMerge(1, 2, fldName));
    EXPECT_FALSE(table.RecordsMerge(1, 2, fldUom));
    EXPECT_FALSE(table.RecordsMerge(2, 3, fldName));
    EXPECT_EQ(table.MergedGroup(2, fldCode), std::make_pair(1, 2));
}

TEST_F(Build, APositionMissingOneOfItsUnitsShowsARecordForIt)
{
    // Only unit 11 is stored for position 3102. Build adds a valid record for the other allowed
    // unit, 12, with the same row id.
    ReportRow row;
    row.ID_ROWRPT = 1;
    row.ID_DROW = 3511;
    row.ID_DTABLE = kProductTable;
    row.TYPE_ROW = 3;
    row.NUMBER_ROW = 1;
    row.ID_REF = 3102;
    row.ID_UOM = 11;
    report.datasets().rows().append(row);
    table.BuildTable(kProductTable);
    ASSERT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(table.Record(2).IdUOM, 12);
    EXPECT_EQ(table.Record(2).IdRow, 1);
    EXPECT_FALSE(table.Record(2).Invalid);
}

TEST_F(Build, NumberFieldsAndCodesOfEveryRowKind)
{
    table.BuildTable(kExportTable);
    // EditText exposes raw stored fields. A block header and a block row differ in fldTypeRow, and
    // the row also carries its list 3002.
    EXPECT_EQ(table.EditText(0, fldTypeRow), "3");
    EXPECT_EQ(table.EditText(3, fldTypeRow), "7");
    EXPECT_EQ(table.EditText(3, fldRefList), "3002");
    EXPECT_EQ(table.EditText(4, fldNumberDRow), "3");
    EXPECT_EQ(table.DisplayText(0, fldName), "Страны СНГ");
    // A block's empty input row shows no name.
    EXPECT_EQ(table.DisplayText(1, fldName), "");
}

}  // namespace
}  // namespace ovidat::reports::test

namespace ovidat::reports::test {
namespace {

using Layout = InputTableFixture;

TEST_F(Layout, WidthsAreStoredPerTableAndRestoredOnlyForTheSameTemplateVersion)
{
    ovidat::test::TempDir folder;
    table.FLayoutFolder = folder.path().string();
    table.FVersionFT = 27;
    table.BuildTable(kIndustryTable);
    EXPECT_FALSE(table.LayoutRestored());
    // Changing one leaf's width saves the layout at once, into a file named tbl plus the table id.
    // It also widens the parent band to 150 + 90 = 240.
    table.SetColumnWidth(value(3), 150);
    EXPECT_EQ(table.graphBands()[2].Width, 240);
    EXPECT_EQ(table.LayoutFileName(), "tbl3301.ini");
    ASSERT_TRUE(std::filesystem::exists(folder / "tbl3301.ini"));

    // A rebuild with the same template version restores the saved widths.
    table.BuildTable(kIndustryTable);
    EXPECT_TRUE(table.LayoutRestored());
    EXPECT_EQ(table.columns()[static_cast<std::size_t>(value(3))].Width, 150);
    EXPECT_EQ(table.graphBands()[2].Width, 240);

    // Version 28 differs from the saved 27, so the default width of 90 comes back.
    table.FVersionFT = 28;
    table.BuildTable(kIndustryTable);
    EXPECT_FALSE(table.LayoutRestored());
    EXPECT_EQ(table.columns()[static_cast<std::size_t>(value(3))].Width, 90);
    // A damaged file is ignored.
    ovidat::test::writeFile(folder / "tbl3301.ini", "[Changes]\nNumber=28\n[Columns]\nColumn0=wide\n");
    table.BuildTable(kIndustryTable);
    EXPECT_FALSE(table.LayoutRestored());
}

TEST_F(Layout, AnUnknownTableBuildsAnEmptyGrid)
{
    // An id that is not in the template gives only the fixed columns and no records.
    table.BuildTable(4242);
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.ColumnCount(), kFixedFieldCount);
    EXPECT_EQ(table.TableCaption(), "");
    EXPECT_EQ(table.FFirstEditingGC(), std::make_pair(-1, -1));
    // Saving and deleting on the empty grid do nothing and do not fail.
    table.Save(true);
    EXPECT_FALSE(table.DeleteRowFromTable(-1, false));
    // Rows and columns that do not exist answer empty instead of failing.
    EXPECT_FALSE(table.IsCellEditable(3, 2));
    EXPECT_EQ(table.DisplayText(0, 0), "");
    EXPECT_EQ(table.ValidateCellText(5, 1, "x"), "");
    EXPECT_EQ(table.SetCellText(0, 1, "x"), TEditStatus::Ignored);
    EXPECT_EQ(table.SetCellReference(0, 3101), TEditStatus::Ignored);
    EXPECT_TRUE(table.ReferenceChoices(0, fldName).empty());
    EXPECT_FALSE(table.RecordsMerge(0, 1, 1));
}

TEST_F(Layout, LeavingATableChecksTheOpenEditor)
{
    table.BuildTable(kIndustryTable);
    // The last argument decides whether a failure is shown. 12.55 has too many decimals for the
    // format and fails silently. The empty row number fails with a message.
    EXPECT_TRUE(table.CanPostActiveEdit(0, value(0), "12.5", true));
    EXPECT_FALSE(table.CanPostActiveEdit(0, value(0), "12.55", false));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(table.CanPostActiveEdit(3, fldNumber, "", true));
    ASSERT_EQ(ui.messages().size(), 1u);
    // Messages appear with two spaces appended to the text constant.
    EXPECT_EQ(ui.messages()[0].text, std::string(kNumberRequired) + "  ");
    EXPECT_FALSE(table.CanDeleteInvalidRecords());
}

}  // namespace
}  // namespace ovidat::reports::test
