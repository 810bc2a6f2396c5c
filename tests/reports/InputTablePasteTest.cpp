/*
 * Tests pasting clipboard text into the input table. ParseClipboardBlock splits tab- and
 * newline-separated text into rows of cells and honours quoted cells. TInputTablePaste writes that
 * grid from a start cell through the same checks as typing, and counts the results in a
 * PasteSummary as filled, refused, skipped (not editable) and outside the table. It keeps the
 * whole paste as one undo step.
 */
#include <gtest/gtest.h>

#include "InputTableTestSupport.h"
#include "reports/input/InputTablePaste.h"

namespace ovidat::reports::test {
namespace {

using Paste = InputTableFixture;

TEST(ClipboardBlockTest, rowsCellsAndQuotedCells)
{
    using Rows = std::vector<std::vector<std::string>>;
    // Both CRLF and LF end a row, and a final line break adds no row while an inner blank line
    // does. A trailing tab gives an empty last cell.
    EXPECT_EQ(ParseClipboardBlock(""), Rows{});
    EXPECT_EQ(ParseClipboardBlock("1\t2\r\n3\t\r\n"), (Rows{{"1", "2"}, {"3", ""}}));
    EXPECT_EQ(ParseClipboardBlock("1\n\n2"), (Rows{{"1"}, {""}, {"2"}}));
    // A quoted cell may hold tabs and line breaks, and a doubled quote inside it becomes a single
    // quote.
    EXPECT_EQ(ParseClipboardBlock("\"a\tb\nc \"\"d\"\"\"\t5\n"), (Rows{{"a\tb\nc \"d\"", "5"}}));
    // When a quote never closes, the rest of the text becomes one cell without the opening quote.
    EXPECT_EQ(ParseClipboardBlock("\"unterminated\t7"), (Rows{{"unterminated\t7"}}));
}

TEST_F(Paste, fillsFromTheFocusedCellWithTheChecksOfTypingAndUndoesAsOne)
{
    table.BuildTable(kIndustryTable);
    ASSERT_TRUE(table.IsCellEditable(0, value(0)));
    ASSERT_TRUE(table.IsCellEditable(1, value(0)));
    ASSERT_FALSE(table.IsCellEditable(2, value(0)));  // the free block's header line
    const auto before = table.records();
    TInputTablePaste paste(table);
    EXPECT_FALSE(paste.CanUndo());

    // Spreadsheet numbers, a text in a number graph, a value on a dead cell.
    const PasteSummary summary = paste.Paste(0, value(0), "1 234,5\t7\r\nabc\r\n5\r\n");
    // Trace: row 0 gets "1 234,5", with the grouping space removed and the comma turned into a
    // point, and also gets "7". Row 1 refuses "abc". Row 2 lands on the non-editable header line
    // and is skipped. That gives 2 filled, 1 refused and 1 skipped.
    EXPECT_EQ(summary.filled, 2);
    EXPECT_EQ(summary.refused, 1);
    EXPECT_EQ(summary.skipped, 1);
    EXPECT_EQ(summary.outside, 0);
    EXPECT_FALSE(summary.complete());
    // The first refusal quotes the offending text.
    EXPECT_NE(summary.firstRefusal.find("\"abc\""), std::string::npos) << summary.firstRefusal;
    EXPECT_EQ(table.Record(0).Values[0], "1234.5");
    EXPECT_EQ(table.Record(0).Values[1], "7");
    EXPECT_EQ(table.Record(1).Values[0], before[1].Values[0]);
    EXPECT_TRUE(table.Modified());
    EXPECT_TRUE(ui.messages().empty());  // one summary instead of a message per cell
    const std::string text = summary.text();
    EXPECT_NE(text.find("Вставлено значений: 2."), std::string::npos) << text;
    EXPECT_NE(text.find("Пропущено ячеек, недоступных для ввода: 1."), std::string::npos) << text;
    EXPECT_NE(text.find("Не принято значений: 1."), std::string::npos) << text;

    // One undo restores all of record 0 and leaves nothing further to undo.
    ASSERT_TRUE(paste.CanUndo());
    EXPECT_TRUE(paste.Undo());
    EXPECT_EQ(table.Record(0).Values, before[0].Values);
    EXPECT_FALSE(paste.CanUndo());
}

TEST_F(Paste, valuesBeyondTheTableAreCountedNotLost)
{
    table.BuildTable(kIndustryTable);
    // Steps back from the last column to the last visible one, so the start cell is the rightmost
    // editable cell and two of the three pasted values fall past the right edge.
    int last = table.ColumnCount() - 1;
    while (!table.IsColumnVisible(last)) --last;
    ASSERT_TRUE(table.IsCellEditable(0, last));
    const PasteSummary wide = TInputTablePaste(table).Paste(0, last, "-3\t4\t5");  // the last graph takes negative values
    EXPECT_EQ(wide.filled, 1) << wide.text();
    EXPECT_EQ(wide.outside, 2);
    EXPECT_NE(wide.text().find("Не поместилось в таблицу: 2."), std::string::npos);

    // From the bottom record, two of the three lines fall below the table. What happens to the one
    // that lands depends on that row, so only the total is checked.
    const int bottom = table.RecordCount() - 1;
    const PasteSummary tall = TInputTablePaste(table).Paste(bottom, value(0), "1\n2\n3\n");
    EXPECT_EQ(tall.outside, 2);
    EXPECT_EQ(tall.filled + tall.skipped + tall.refused, 1);
}

TEST_F(Paste, aReadOnlyTableTakesNothing)
{
    table.BuildTable(kIndustryTable);
    // On a read-only table, all four cells count as skipped and the table stays unmodified.
    table.SetReadOnly(true);
    const PasteSummary summary = TInputTablePaste(table).Paste(0, value(0), "1\t2\n3\t4\n");
    EXPECT_EQ(summary.filled, 0);
    EXPECT_EQ(summary.skipped, 4);
    EXPECT_FALSE(table.Modified());
}

}  // namespace
}  // namespace ovidat::reports::test
