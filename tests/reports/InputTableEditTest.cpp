/*
 * Drives editing through TInputTable after BuildTable: SetCellText, SetCellReference, renumbering,
 * row deletion and saving. Each edit returns a TEditStatus (Posted, Rejected, Closed or Ignored),
 * and refusals reach the scripted UI as messages. Edits stay in the table records until Save or
 * SaveCurrentTable writes rows and graph cells into the report. After roundTrip, a fresh build
 * reads back what was saved. The last group reparses the template with full totals disallowed for
 * the product block.
 */
#include <algorithm>

#include "InputTableTestSupport.h"
#include "reports/input/NumberFormat.h"

namespace ovidat::reports::test {
namespace {

using Edit = InputTableFixture;
// The separator that DisplayText puts between digit groups, as in 1 234.5 below.
const std::string kNbsp = "\xC2\xA0";

TEST_F(Edit, TypedValuesAndFreeRowsAreSavedAndReadBack)
{
    table.BuildTable(kIndustryTable);
    EXPECT_EQ(table.SetCellText(0, value(0), "1234.5"), TEditStatus::Posted);
    // A trailing point is dropped, so "12." is kept as "12".
    EXPECT_EQ(table.SetCellText(0, value(1), "12."), TEditStatus::Posted);
    EXPECT_EQ(table.Record(0).Values[1], "12");
    // Only the displayed text is grouped; Values keep the plain number.
    EXPECT_EQ(table.DisplayText(0, value(0)), "1" + kNbsp + "234.5");
    // Naming the empty input row turns it into a free row and adds a new empty row, numbered 2,
    // below it.
    EXPECT_EQ(table.SetCellText(3, fldName, "Шоколад"), TEditStatus::Posted);
    ASSERT_EQ(table.RecordCount(), 5);
    EXPECT_EQ(table.Record(4).Number, 2);  // a new empty input row below the completed one
    EXPECT_EQ(table.SetCellText(3, value(2), "40"), TEditStatus::Posted);
    EXPECT_TRUE(table.Modified());
    table.Save(false);
    EXPECT_FALSE(table.Modified());

    roundTrip();
    TInputTable reopened{report, templateDocument, [this] { return nextRowId++; }, ui};
    reopened.BuildTable(kIndustryTable);
    ASSERT_EQ(reopened.RecordCount(), 5);
    EXPECT_EQ(reopened.Record(0).Values[0], "1234.5");
    EXPECT_EQ(reopened.Record(0).Values[1], "12");
    EXPECT_EQ(reopened.Record(3).Name, "Шоколад");
    EXPECT_EQ(reopened.Record(3).Number, 1);
    EXPECT_EQ(reopened.Record(3).Values[2], "40");
    const RowsTable& rows = report.datasets().rows();
    const RowsTable::Position free = rows.findRow(reopened.Record(3).IdRow);
    ASSERT_NE(free, RowsTable::kNone);
    EXPECT_EQ(rows[free].TYPE_ROW, 2);
    EXPECT_EQ(rows[free].NUMBER_ROW, 1);
    // The free row is stored with TYPE_ROW 2, its number and the block's unit 16.
    EXPECT_EQ(rows[free].ID_UOM, 16);
    // The empty input row was not saved.
    EXPECT_EQ(rowsOf(3503), 1u);
}

TEST_F(Edit, AnEmptiedValueIsNotStoredAndAnEmptiedFreeRowGoes)
{
    table.BuildTable(kIndustryTable);
    table.SetCellText(0, value(0), "5");
    table.SetCellText(3, fldName, "Шоколад");
    table.Save(true);
    const std::int64_t fixedRow = table.Record(0).IdRow;
    ASSERT_EQ(report.GetValueGraphCellAsString(16, 3401, fixedRow), "5");
    // An emptied value becomes "0", and Save then removes the stored cell, because zero is never
    // stored.
    table.SetCellText(0, value(0), "");
    EXPECT_EQ(table.Record(0).Values[0], "0");
    // Emptying the free row's name removes the record. The empty row moves up to number 1 and the
    // counter returns to 1, and Save deletes the stored row.
    table.SetCellText(3, fldName, "");
    ASSERT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(table.Record(3).Number, 1);
    EXPECT_EQ(table.BlockCounter(3503), 1);
    table.Save(false);
    EXPECT_FALSE(report.datasets().cells().FindGraphCell(16, 3401, fixedRow));
    EXPECT_EQ(rowsOf(3503), 0u);
}

TEST_F(Edit, AStoredFreeRowIsUpdatedInPlaceWhateverItsStoredUnit)
{
    ReportRow row;
    row.ID_ROWRPT = 77;
    row.ID_DROW = 3503;
    row.ID_DTABLE = kIndustryTable;
    row.TYPE_ROW = 2;
    row.NUMBER_ROW = 4;
    row.VALUE_FREE_ROW = "Старое";
    report.datasets().rows().append(row);  // stored without a unit; the block's unit is 16
    table.BuildTable(kIndustryTable);
    ASSERT_EQ(table.Record(3).IdRow, 77);
    // Renaming keeps row id 77. Save renumbers the row to 1 and sets the block's unit over the
    // missing stored unit.
    table.SetCellText(3, fldName, "Новое");
    table.Save(false);
    ASSERT_EQ(rowsOf(3503), 1u);
    const ReportRow& saved = report.datasets().rows()[report.datasets().rows().findRow(77)];
    EXPECT_EQ(saved.VALUE_FREE_ROW, "Новое");
    EXPECT_EQ(saved.NUMBER_ROW, 1);
    EXPECT_EQ(saved.ID_UOM, 16);
}

TEST_F(Edit, AFreeRowWithValuesKeepsItsName)
{
    table.BuildTable(kIndustryTable);
    table.SetCellText(3, fldName, "Шоколад");
    table.SetCellText(3, value(0), "3");
    // A free row that has values cannot lose its name. The edit is rejected with a message and the
    // old name stays.
    EXPECT_EQ(table.SetCellText(3, fldName, ""), TEditStatus::Rejected);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, std::string(kStubRequired) + "  ");
    EXPECT_EQ(table.Record(3).Name, "Шоколад");
    // A name longer than VALUE_FREE_ROW is cut to 1,000 characters, never inside one.
    std::string longName;
    for (int i = 0; i < 1001; ++i) longName += "Ж";
    EXPECT_EQ(table.SetCellText(3, fldName, longName), TEditStatus::Posted);
    // Ж takes two bytes in UTF-8, so 1001 letters are 2002 bytes, and the first 2000 bytes are
    // exactly 1000 letters.
    EXPECT_EQ(table.Record(3).Name, longName.substr(0, 2000));
}

TEST_F(Edit, APositionSplitByTwoUnitsBecomesTwoRecordsWithOneRowId)
{
    table.BuildTable(kProductTable);
    // Choosing position 10.51 by code expands it into one record per allowed unit, 11 then 12,
    // sharing one row id. The empty row becomes number 2.
    EXPECT_EQ(table.SetCellText(1, fldCode, "10.51"), TEditStatus::Posted);
    ASSERT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(table.Record(1).IdUOM, 11);
    EXPECT_EQ(table.Record(2).IdUOM, 12);
    EXPECT_EQ(table.Record(1).IdRow, table.Record(2).IdRow);
    EXPECT_EQ(table.Record(2).Number, 1);
    EXPECT_EQ(table.Record(3).Number, 2);
    // The format follows the unit: 12.3 for unit 11 allows the three decimals of 1.125.
    EXPECT_EQ(table.CellFormat(1, value(0)), "12.3");
    EXPECT_EQ(table.SetCellText(1, value(0), "1.125"), TEditStatus::Posted);
    EXPECT_EQ(table.SetCellText(2, value(0), "2.5"), TEditStatus::Posted);
    EXPECT_EQ(table.Record(1).Values[0], "1.125");  // a graph without its own unit is entered per unit
    table.Save(false);
    const std::int64_t id = table.Record(1).IdRow;
    // Each unit's value is stored under the same row id and its own unit, and the report gets two
    // rows for the position.
    EXPECT_EQ(report.GetValueGraphCellAsString(11, 3411, id), "1.125");
    EXPECT_EQ(report.GetValueGraphCellAsString(12, 3411, id), "2.5");
    EXPECT_EQ(rowsOf(3511), 2u);

    roundTrip();
    table.BuildTable(kProductTable);
    ASSERT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(table.Record(2).Values[0], "2.5");
    EXPECT_EQ(report.datasets().rows()[report.datasets().rows().findRow(id)].TYPE_ROW, 3);
}

TEST_F(Edit, AValueOfAGraphWithItsOwnUnitIsEnteredOncePerPosition)
{
    // Table 3303 has no unit column: a position is one record; blocks of the 2nd kind save TYPE_ROW 3.
    table.BuildTable(kExportTable);
    ASSERT_EQ(table.SetCellText(3, fldName, "Германия"), TEditStatus::Posted);
    // find takes a block row id and a number, and returns the index of the matching record.
    const int row = find(3532, 1);
    // The graph's own unit, 15, is used for the cell whatever the row's unit is.
    EXPECT_EQ(table.CellUnit(row, value(1)), 15);
    EXPECT_EQ(table.SetCellText(row, value(1), "99.9"), TEditStatus::Posted);
    table.Save(false);
    const std::int64_t id = table.Record(row).IdRow;
    EXPECT_EQ(report.GetValueGraphCellAsString(15, 3432, id), "99.9");
    const ReportRow& stored = report.datasets().rows()[report.datasets().rows().findRow(id)];
    EXPECT_EQ(stored.TYPE_ROW, 3);
    EXPECT_EQ(stored.ID_REF, 3204);
    EXPECT_EQ(stored.ID_REFLST, 3002);
    EXPECT_EQ(stored.CODE_DROW, 410);
    // The row is stored with unit -1, because a graph with its own unit needs no unit per row.
    EXPECT_EQ(stored.ID_UOM, -1);
}

TEST_F(Edit, ReferenceTextsAreValidated)
{
    table.BuildTable(kExportTable);
    ASSERT_EQ(table.SetCellText(1, fldCode, "643"), TEditStatus::Posted);
    const int second = find(3531, 2);
    // Code 999 is not in the reference, so the edit is rejected. Россия is already used in block
    // 3531, so the edit is closed with a uniqueness error, and the row keeps no position.
    EXPECT_EQ(table.SetCellText(second, fldCode, "999"), TEditStatus::Rejected);
    EXPECT_EQ(table.SetCellText(second, fldName, "Россия"), TEditStatus::Closed);
    // The same position in the other block is fine.
    EXPECT_EQ(table.SetCellText(find(3532, 1), fldName, "Россия"), TEditStatus::Posted);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].text, std::string(kValueNotInReference) + "  ");
    EXPECT_EQ(ui.messages()[1].text, std::string(kValueNotUnique) + "  ");
    EXPECT_EQ(ui.messages()[1].caption, "Ошибка");
    EXPECT_EQ(table.Record(second).IdRef, -1);
}

TEST_F(Edit, ChangingThePositionReplacesTheRowAndItsCells)
{
    table.BuildTable(kProductTable);
    // Position 3102 has two units, so it takes two records.
    table.SetCellReference(1, 3102);
    table.SetCellText(1, value(1), "4");
    table.Save(false);
    const std::int64_t id = table.Record(1).IdRow;
    ASSERT_EQ(rowsOf(3511), 2u);
    // Switching to 3103, which has one unit, keeps the row id on record 1 and resets its values to
    // "0". The stored rows and cells are removed at once, and Save writes one new row.
    EXPECT_EQ(table.SetCellReference(1, 3103), TEditStatus::Posted);
    ASSERT_EQ(table.RecordCount(), 3);  // header, the new position (one unit), the empty row
    EXPECT_EQ(table.Record(1).IdRow, id);
    EXPECT_EQ(table.Record(1).Values[1], "0");
    EXPECT_EQ(rowsOf(3511), 0u);
    EXPECT_FALSE(report.datasets().cells().FindGraphCell(11, 3412, id));
    table.Save(false);
    EXPECT_EQ(rowsOf(3511), 1u);
}

TEST_F(Edit, FullTotalsAndThePickers)
{
    table.BuildTable(kProductTable);
    // The block allows full totals: position 3101 can be chosen and the tree offers every position.
    const auto flat = table.ReferenceChoices(1, fldCode);
    // All eight positions are offered, including the full total 3101, because this block allows
    // full totals.
    ASSERT_EQ(flat.size(), 8u);
    EXPECT_EQ(flat.front().Code, "10");
    const auto tree = table.ReferenceTree(1);
    ASSERT_EQ(tree.size(), 8u);
    // Each node's Parent is the index of the node whose IdRef equals its IdParentRef; a negative
    // Parent marks a root.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (tree[i].Parent >= 0) {
            EXPECT_EQ(tree[static_cast<std::size_t>(tree[i].Parent)].IdRef, tree[i].IdParentRef);
        }
    }
    table.SetCellReference(1, 3105);
    // A position already chosen on another row of the block is still listed, but flagged Used.
    const auto used = table.ReferenceChoices(find(3511, 2), fldName);
    const auto electricity = std::find_if(used.begin(), used.end(), [](const auto& c) { return c.IdRef == 3105; });
    ASSERT_NE(electricity, used.end());
    EXPECT_TRUE(electricity->Used);
}

TEST_F(Edit, RenumberingMovesTheRowAndShiftsTheOthers)
{
    table.BuildTable(kExportTable);
    // Each code fills the empty row, whose number is BlockCounter. Four codes give numbers 1..4
    // and leave the counter at 5.
    for (const char* code : {"643", "398", "051", "276"})
        table.SetCellText(find(3531, table.BlockCounter(3531)), fldCode, code);
    ASSERT_EQ(table.BlockCounter(3531), 5);
    // The allowed range runs from 1 to the block counter, 5. An empty number has its own message.
    EXPECT_EQ(table.ValidateCellText(find(3531, 4), fldNumber, "6"), "Номер строки должен быть в пределах: 1..5");
    EXPECT_EQ(table.ValidateCellText(find(3531, 4), fldNumber, ""), kNumberRequired);
    // Moving row 4 (3204) to number 1 shifts the rows numbered 1..3 down by one.
    EXPECT_EQ(table.SetCellText(find(3531, 4), fldNumber, "1"), TEditStatus::Posted);
    const std::vector<std::int64_t> expected = {3204, 3201, 3202, 3203};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(table.Record(find(3531, n)).IdRef, expected[static_cast<std::size_t>(n - 1)]);
}

TEST_F(Edit, DeletingARowRemovesItsCellsAndClosesTheGap)
{
    table.BuildTable(kExportTable);
    for (const char* code : {"643", "398", "051", "276"})
        table.SetCellText(find(3531, table.BlockCounter(3531)), fldCode, code);
    table.SetCellText(find(3531, 2), value(1), "10");
    table.Save(false);
    const std::int64_t deleted = table.Record(find(3531, 2)).IdRow;
    ASSERT_TRUE(report.datasets().cells().FindGraphCell(15, 3432, deleted));

    // The answer to the question decides: No keeps the row and Yes deletes it.
    ui.setNextAnswer(platform::Answer::No);
    EXPECT_FALSE(table.DeleteRowFromTable(find(3531, 2), true));
    ui.setNextAnswer(platform::Answer::Yes);
    EXPECT_TRUE(table.DeleteRowFromTable(find(3531, 2), true));
    EXPECT_EQ(ui.questions().back().text, std::string(kDeleteRowQuestion) + "  ");
    EXPECT_EQ(table.BlockCounter(3531), 4);
    EXPECT_EQ(table.Record(find(3531, 2)).IdRef, 3203);
    EXPECT_EQ(table.Record(find(3531, 4)).IdRef, -1);  // the empty input row
    EXPECT_FALSE(report.datasets().cells().FindGraphCell(15, 3432, deleted));
    EXPECT_EQ(report.datasets().rows().findRow(deleted), RowsTable::kNone);
    // A block header line cannot be deleted.
    EXPECT_FALSE(table.DeleteRowFromTable(0, false));  // a block header line
}

TEST_F(Edit, DeadCellsCanOnlyBeCleared)
{
    table.BuildTable(kIndustryTable);
    // A dead cell without a value is not editable and shows nothing.
    EXPECT_TRUE(table.IsDeadCell(0, value(3)));
    EXPECT_FALSE(table.IsCellEditable(0, value(3)));
    EXPECT_EQ(table.DisplayText(0, value(3)), "");
    // A stored value in a dead cell makes it editable, so it can be cleared, and it is displayed
    // under the format's one decimal. Once cleared, it locks again.
    report.SetValueGraphCell("4", "12", 16, 3405, table.Record(0).IdRow);
    table.BuildTable(kIndustryTable);
    EXPECT_TRUE(table.IsCellEditable(0, value(3)));
    EXPECT_EQ(table.DisplayText(0, value(3)), "12.0");
    EXPECT_EQ(table.SetCellText(0, value(3), ""), TEditStatus::Posted);
    EXPECT_FALSE(table.IsCellEditable(0, value(3)));
    // A dead cell of a position: Армения in the first block, graph 1.
    table.BuildTable(kExportTable);
    table.SetCellText(1, fldCode, "051");
    EXPECT_FALSE(table.IsCellEditable(1, value(0)));
    EXPECT_TRUE(table.IsCellEditable(1, value(1)));
}

TEST_F(Edit, SignRulesOfTheFormatAreEnforced)
{
    table.BuildTable(kIndustryTable);
    // The leading minus in the format admits only negative values.
    EXPECT_EQ(table.CellFormat(0, value(4)), "-12.1");
    EXPECT_EQ(table.SetCellText(0, value(4), "5"), TEditStatus::Rejected);
    EXPECT_EQ(table.SetCellText(0, value(4), "-5"), TEditStatus::Posted);
    EXPECT_EQ(table.SetCellText(0, value(0), "1.25"), TEditStatus::Rejected);  // 12.1 allows one decimal
    EXPECT_EQ(ui.messages().back().text, "Дробная часть числа не должна превышать 1 знаков.  ");
    // A comma is accepted as the decimal separator, and the edit text shows a point.
    EXPECT_EQ(table.SetCellText(0, value(0), "2,5"), TEditStatus::Posted);  // "," is the decimal separator
    EXPECT_EQ(table.EditText(0, value(0)), "2.5");
}

TEST_F(Edit, InvalidRowsAreShownReadOnlyAndCanBeDeleted)
{
    RowsTable& rows = report.datasets().rows();
    const auto add = [&](std::int64_t id, std::int64_t ref, std::int64_t unit) {
        ReportRow row;
        row.ID_ROWRPT = id;
        row.ID_DROW = 3511;
        row.ID_DTABLE = kProductTable;
        row.TYPE_ROW = 3;
        row.NUMBER_ROW = static_cast<std::int32_t>(id);
        row.ID_REF = ref;
        row.ID_UOM = unit;
        rows.append(row);
    };
    add(1, 3103, 11);
    EXPECT_FALSE(table.ExistInvalidRecord());
    add(2, 9999, 11);  // the position no longer exists
    add(3, 3106, 11);  // the unit is not allowed for the position
    report.SetValueGraphCell("1", "3", 11, 3411, 2);
    EXPECT_TRUE(table.ExistInvalidRecord());
    table.BuildTable(kProductTable);
    // Header, one valid row, two invalid rows and the empty row make five records.
    ASSERT_EQ(table.RecordCount(), 5);
    EXPECT_TRUE(table.Record(2).Invalid);
    EXPECT_TRUE(table.Record(3).Invalid);
    EXPECT_EQ(table.Record(3).Format, "9.4");
    EXPECT_FALSE(table.IsCellEditable(2, fldName));
    EXPECT_FALSE(table.IsCellEditable(2, value(0)));
    EXPECT_TRUE(table.CanDeleteRow(2));
    // Deleting the invalid records marks the table modified, renumbers the rest and removes their
    // stored cells.
    table.DeleteInvalidRecords();
    EXPECT_TRUE(table.Modified());
    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.Record(2).Number, 2);
    EXPECT_FALSE(table.ExistInvalidRecord());
    EXPECT_FALSE(report.datasets().cells().FindGraphCell(11, 3411, 2));
}

TEST_F(Edit, ReadOnlyTablesNeitherEditNorSave)
{
    table.BuildTable(kIndustryTable);
    table.SetCellText(0, value(0), "5");
    table.SetReadOnly(true);
    EXPECT_FALSE(table.IsCellEditable(0, value(0)));
    EXPECT_EQ(table.SetCellText(0, value(0), "6"), TEditStatus::Ignored);
    EXPECT_FALSE(table.DeleteRowFromTable(3, false));
    // A read-only table saves nothing, so the 5 typed before the switch never reaches the report.
    table.SaveCurrentTable(true);
    EXPECT_EQ(report.GetValueGraphCellAsString(16, 3401, table.Record(0).IdRow), "0");
}

TEST_F(Edit, EventsSaveAndShowTablesAndTheModifiedCallbackFires)
{
    platform::TEventSubscriber events;
    table.Subscribe(events);
    int modified = 0;
    table.FOnDataModified = [&] { ++modified; };
    platform::TUserEvent show;
    show.FirstParam = kIndustryTable;
    events.FireEvent(platform::kEventShowTable, show);
    ASSERT_EQ(table.CurrentTable(), kIndustryTable);
    // The edit that follows invalidates the graph cell dictionary prepared on the report and fires
    // the modified callback once.
    report.GraphCellDictPrepare(templateDocument);
    table.SetCellText(0, value(0), "7");
    EXPECT_EQ(modified, 1);
    EXPECT_FALSE(report.GraphCellDictPrepared());
    platform::TUserEvent own;
    own.Sender = &table;
    // A save event sent by this table itself is ignored; one with no sender saves.
    events.FireEvent(platform::kEventSaveTable, own);
    EXPECT_EQ(report.GetValueGraphCellAsString(16, 3401, table.Record(0).IdRow), "0");
    events.FireEvent(platform::kEventSaveTable, platform::TUserEvent{});
    EXPECT_EQ(report.GetValueGraphCellAsString(16, 3401, table.Record(0).IdRow), "7");
    show.FirstParam = kExportTable;
    events.FireEvent(platform::kEventShowTable, show);
    EXPECT_EQ(table.CurrentTable(), kExportTable);
    // After unsubscribing, show events no longer switch the table.
    table.Unsubscribe();
    show.FirstParam = kProductTable;
    events.FireEvent(platform::kEventShowTable, show);
    EXPECT_EQ(table.CurrentTable(), kExportTable);
}

}  // namespace
}  // namespace ovidat::reports::test

namespace ovidat::reports::test {
namespace {

// The product block of the rich template without the right to fill full totals.
class FullTotals : public InputTableFixture {
protected:
    // Replaces the first IS_FILL_FULL_RESULT="1" of the block with list 3001 by "0" and reparses
    // the template. text.find requires that attribute text to be present in the file.
    void SetUp() override
    {
        InputTableFixture::SetUp();
        std::string text = ovidat::test::readFile(ovidat::test::testDataFolder() / "templates" / "rich.xml");
        const std::string allowed = "TYPE_ROW=\"3\" ID_REFLST=\"3001\" IS_FILL_FULL_RESULT=\"1\"";
        text.replace(text.find(allowed), allowed.size(), "TYPE_ROW=\"3\" ID_REFLST=\"3001\" IS_FILL_FULL_RESULT=\"0\"");
        templateDocument = templates::TemplateDocument::parse(text);
    }
};

TEST_F(FullTotals, AreHiddenGreyedAndRefused)
{
    table.BuildTable(kProductTable);
    const auto flat = table.ReferenceChoices(1, fldName);
    // The full total 3101 is left out of the flat list. The tree keeps it as a node that cannot be
    // selected, since it is the parent of other positions.
    EXPECT_EQ(flat.size(), 7u);
    EXPECT_TRUE(std::none_of(flat.begin(), flat.end(), [](const auto& c) { return c.IdRef == 3101; }));
    const auto tree = table.ReferenceTree(1);
    const auto total = std::find_if(tree.begin(), tree.end(), [](const auto& c) { return c.IdRef == 3101; });
    ASSERT_NE(total, tree.end());
    EXPECT_FALSE(total->Selectable);
    EXPECT_EQ(table.SetCellReference(1, 3101), TEditStatus::Rejected);
    EXPECT_EQ(ui.messages().back().text, std::string(kFullResultNotAllowed) + "  ");
}

TEST_F(FullTotals, APositionWithoutUnitsIsValidOnlyWithoutAUnit)
{
    ReportRow row;
    row.ID_ROWRPT = 1;
    row.ID_DROW = 3511;
    row.ID_DTABLE = kProductTable;
    row.TYPE_ROW = 3;
    row.NUMBER_ROW = 1;
    row.ID_REF = 3104;  // not a full total, no units: stored with unit -1
    report.datasets().rows().append(row);
    row.ID_ROWRPT = 2;
    row.NUMBER_ROW = 2;
    row.ID_REF = 3101;
    row.ID_UOM = 11;
    report.datasets().rows().append(row);
    // Only the full-total row has a cell, so it is the one shown invalid.
    report.SetValueGraphCell("2", "8", 11, 3412, 2);
    table.BuildTable(kProductTable);
    EXPECT_TRUE(table.ExistInvalidRecord());
    const int total = find(3511, 2);
    ASSERT_GE(total, 0);
    EXPECT_TRUE(table.Record(total).FullResult);
    EXPECT_TRUE(table.Record(total).Invalid);  // 3101 allows no unit, so 11 is not allowed
    const int plain = find(3511, 1);
    EXPECT_FALSE(table.Record(plain).Invalid);
    // A row stored with unit -1 cannot take values in a graph without its own unit.
    EXPECT_FALSE(table.IsCellEditable(plain, value(0)));  // unit -1
    table.DeleteInvalidRecords();
    EXPECT_FALSE(table.ExistInvalidRecord());
    // Deleting the invalid full-total row leaves one stored row in the block.
    EXPECT_EQ(rowsOf(3511), 1u);
}

}  // namespace
}  // namespace ovidat::reports::test
