/*
 * Tests ReportDatasets as it reads a report's row and cell lists against the template and writes
 * them back to XML. It covers the field rules and the fields derived from the template, a
 * write-read-write round trip, the conditions for writing each list, and the refusal of bad stored
 * values without changing what was loaded. It also covers adding fixed template rows once, and the
 * row view that shows NULLs as -1. load goes through test::loadDatasets with the sample template.
 * write saves into a fresh document with an empty users dataset. rowsByKey and cellsOf compare
 * rows and cells by key, so the order they are stored in does not matter.
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "ReportSamples.h"
#include "ScriptedInteraction.h"
#include "reports/ReportDatasets.h"
#include "reports/ReportRowsChecked.h"

namespace ovidat::reports {
namespace {

using test::makeRow;
using test::reportText;

// Short names for the NULL markers of each width, used in the positional ReportRow literals below.
constexpr std::int64_t N64 = kNull<std::int64_t>;
constexpr std::int32_t N32 = kNull<std::int32_t>;

class ReportDatasetsTest : public ::testing::Test {
protected:
    templates::TemplateDocument templateDocument = test::sampleTemplate();

    ReportDatasets load(const std::string& text) { return test::loadDatasets(text, templateDocument); }

    // Packs each row into one number: ID_ROWRPT * 100 plus the last two digits of its unit, or 99
    // when idOrMinusOne gives a negative unit. For example, row 9007 with unit 62 gives 900762,
    // and row 9001 without a unit gives 900199.
    static std::vector<std::int64_t> rowIdsInIndexOrder(const RowsTable& rows)
    {
        std::vector<std::int64_t> ids;
        for (auto p : rows.indexOrder()) {
            const std::int64_t unit = idOrMinusOne(rows[p].ID_UOM);
            ids.push_back(rows[p].ID_ROWRPT * 100 + (unit < 0 ? 99 : unit % 100));
        }
        return ids;
    }

    // Users are created empty, so only the datasets, the header and the context shape the output.
    static std::string write(const ReportDatasets& datasets, const ReportHeader& header = {},
                             const ReportWriteContext& context = {})
    {
        ReportDocument document;
        TUsers users;
        users.CreateEmptyDS();
        datasets.SaveDataSetToReportXMLDoc(document, header, users, context);
        return document.toString();
    }

    // Rows keyed by (ID_ROWRPT, ID_UOM): the rows of one id differ by their unit.
    static std::map<std::pair<std::int64_t, std::int64_t>, ReportRow> rowsByKey(const RowsTable& rows)
    {
        std::map<std::pair<std::int64_t, std::int64_t>, ReportRow> byKey;
        for (RowsTable::Position p = 0; p < rows.size(); ++p)
            byKey.emplace(std::pair(rows[p].ID_ROWRPT, rows[p].ID_UOM), rows[p]);
        // emplace keeps the first row of a repeated (ID_ROWRPT, ID_UOM) pair, so a smaller map
        // than the table fails here rather than hiding a duplicate.
        EXPECT_EQ(byKey.size(), rows.size());
        return byKey;
    }

    using CellMap = std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::string>;
    // Keys each cell by (row, graph, unit). A later cell with the same key would overwrite the
    // earlier one, so duplicates must be caught elsewhere.
    static CellMap cellsOf(const ReportDatasets& datasets)
    {
        CellMap cells;
        datasets.cells().forEach([&](const GraphCell& c) {
            cells[{c.ID_ROWRPT, c.ID_DGP, c.ID_UOM}] = std::string(c.VALUE_GCELL);
        });
        return cells;
    }
};

TEST_F(ReportDatasetsTest, ReadingAppliesTheFieldRulesAndDerivesTemplateFields)
{
    const ReportDatasets datasets = load(reportText("report.xml"));
    const RowsTable& rows = datasets.rows();
    ASSERT_EQ(rows.size(), 7u);

    // Appended in ID_ROWRPT order, rows of one id in document order.
    const ReportRow& fixed = rows[0];
    // The fixed row (TYPE_ROW 1) has no unit name and no reference list.
    EXPECT_EQ(fixed, (ReportRow{9001, 5501, 100, N32, std::nullopt, N64, -1, "+9", N64, 5301, 1, ""}));
    // A free row stored without text reads as an empty string.
    EXPECT_EQ(rows[1].VALUE_FREE_ROW, "");
    EXPECT_EQ(rows[1].NUMBER_ROW, 1);
    EXPECT_EQ(rows[3], (ReportRow{9005, 5511, 300, 1, std::nullopt, 5104, 62, "", 5001, 5302, 3, "Тонна"}));
    EXPECT_EQ(rows[4].ID_UOM, 63);
    EXPECT_EQ(rows[4].NAME_UOM, "килограмм");
    // NUMBER_ROW 0 reads as NULL; ID_REFLST comes from the template even when the document lacks it.
    EXPECT_EQ(rows[5], (ReportRow{9006, 5511, 300, N32, std::nullopt, 5105, 62, "", 5001, 5302, 3, "Тонна"}));
    // ID_REF 0 reads as NULL; a template row that no longer exists derives nothing.
    EXPECT_EQ(rows[6], (ReportRow{9007, 5599, N32, 3, std::nullopt, N64, 62, "", N64, 5302, 3, "Тонна"}));

    // CODE_DROW (NULL first), NUMBER_ROW (NULL first), then unit names without regard to case.
    EXPECT_EQ(rowIdsInIndexOrder(rows),
              (std::vector<std::int64_t>{900762, 900199, 900299, 900399, 900662, 900563, 900562}));

    std::vector<std::string> values;
    datasets.cells().forEach([&](const GraphCell& c) { values.push_back(std::string(c.VALUE_GCELL)); });
    // Values keep their stored text exactly, so "12.500" keeps its trailing zeros.
    EXPECT_EQ(values, (std::vector<std::string>{"100", "7.25", "12.500", "-3"}));
}

TEST_F(ReportDatasetsTest, WriteReadWriteKeepsRowsAndCellsExactly)
{
    const ReportDatasets first = load(reportText("report.xml"));
    const std::string written = write(first);
    const ReportDatasets second = load(written);
    const std::string rewritten = write(second);

    // The second write must equal the first, so reading then writing adds, drops and reorders
    // nothing.
    EXPECT_EQ(rewritten, written);
    EXPECT_EQ(cellsOf(second), cellsOf(first));
    EXPECT_EQ(rowsByKey(second.rows()), rowsByKey(first.rows()));
}

TEST_F(ReportDatasetsTest, WritesDescriptionRowsAndCellsInTheirOrder)
{
    ReportDatasets datasets;
    // makeRow's arguments are ID_ROWRPT, ID_DTABLE, ID_DROW and TYPE_ROW, as the expected XML
    // below shows for row 12.
    ReportRow reference = makeRow(12, 5302, 5511, 3);
    reference.ID_REF = 5104;
    reference.ID_REFLST = 5001;
    reference.ID_UOM = 62;
    reference.NUMBER_ROW = 1;
    reference.CODE_DROW = 300;
    ReportRow free = makeRow(11, 5301, 5503, 2);
    free.VALUE_FREE_ROW = "a\"<b>\n";
    free.NUMBER_ROW = 2;
    free.CODE_DROW = 200;
    free.ID_UOM = -1;
    // A row with ID_ROWRPT -1 has never been stored and is left out of the written list.
    ReportRow unsaved = makeRow(-1, 5301, 5501, 1);
    datasets.rows().append(reference);
    datasets.rows().append(free);
    datasets.rows().append(unsaved);
    datasets.cells().SetValueGraphCell("1", "5.5", 62, 5411, 12);
    datasets.cells().SetValueGraphCell("1", "-1", -1, 5401, 11);

    ReportDocument document;
    TUsers users;
    users.CreateEmptyDS();
    users.Append();
    users.buffer() = {"Петров", "", "123", "p@example.test"};
    users.Post();
    const ReportHeader header{std::string(), 5201, 5101, 20241, "123456789012"};
    ReportWriteContext context{ApplicationVersionText("22.6.8.21", false), 14, 7,
                               [](const std::string& code) { return "Завод " + code; }};
    datasets.SaveDataSetToReportXMLDoc(document, header, users, context);

    // Row 11 is written before row 12 even though it was appended after it. Attributes holding
    // NULL are left out: the free row has no ID_REF, and its ID_UOM of -1 is not written, while a
    // cell writes ID_UOM="-1". The free text is escaped, including the line break as &#10;. Cells
    // keep the order in which they were set.
    EXPECT_EQ(document.toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<REPORT_ROOT><REPORT><DESCRIPTION APP_VER=\"22.6.8.21.MP\" DB_VER=\"14\" FT_VER=\"7\" COMMENT=\"\" "
              "ID_REF=\"5201\" ID_FT=\"5101\" ID_P=\"20241\" CODE_ESN=\"123456789012\" NAME_ESN=\"Завод "
              "123456789012\"><USERS NAME=\"Петров\" DEPARTMENT=\"\" PHONE=\"123\" EMAIL=\"p@example.test\"/>"
              "</DESCRIPTION><ROW_REPORT>"
              "<row ID_ROWRPT=\"11\" ID_DTABLE=\"5301\" VALUE_FREE_ROW=\"a&quot;&lt;b&gt;&#10;\" NUMBER_ROW=\"2\" "
              "ID_DROW=\"5503\" TYPE_ROW=\"2\"/>"
              "<row ID_REF=\"5104\" ID_REFLST=\"5001\" ID_UOM=\"62\" ID_ROWRPT=\"12\" ID_DTABLE=\"5302\" "
              "NUMBER_ROW=\"1\" ID_DROW=\"5511\" TYPE_ROW=\"3\"/>"
              "</ROW_REPORT><GRAPH_CELL>"
              "<row ID_ROWRPT=\"12\" ID_DGP=\"5411\" ID_UOM=\"62\" VALUE_GCELL=\"5.5\"/>"
              "<row ID_ROWRPT=\"11\" ID_DGP=\"5401\" ID_UOM=\"-1\" VALUE_GCELL=\"-1\"/>"
              "</GRAPH_CELL></REPORT></REPORT_ROOT>\n");
    // The free text survives a read exactly, line break included.
    const ReportDatasets again = load(document.toString());
    EXPECT_EQ(again.rows()[0].VALUE_FREE_ROW, "a\"<b>\n");
}

TEST_F(ReportDatasetsTest, ListsAreWrittenOnlyWhenThereAreStoredRows)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> rowIds;
        bool cells;
        bool rowList;
        bool cellList;
    };
    // GRAPH_CELL appears only when there are both cells and at least one row whose ID_ROWRPT is
    // not -1. A cell without such a row, as in the first two cases, is not written. In every case
    // the description is written.
    const Case cases[] = {
        {"no rows, cells", {}, true, false, false},
        {"only unsaved rows", {-1, -1}, true, false, false},
        {"rows without cells", {4}, false, true, false},
        {"rows and cells", {-1, 4}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportDatasets datasets;
        for (auto id : c.rowIds) datasets.rows().append(makeRow(id, 5301, 5501, 1));
        // The cell belongs to row 4 with unit 61, and is kept or dropped only by the rule above.
        if (c.cells) datasets.cells().SetValueGraphCell("", "1", 61, 5401, 4);
        const std::string text = write(datasets);
        EXPECT_EQ(text.find("<ROW_REPORT>") != std::string::npos, c.rowList);
        EXPECT_EQ(text.find("<GRAPH_CELL>") != std::string::npos, c.cellList);
        EXPECT_NE(text.find("<REPORT_ROOT><REPORT><DESCRIPTION"), std::string::npos);
    }
}

TEST_F(ReportDatasetsTest, ApplicationVersionNamesTheMode)
{
    EXPECT_EQ(ApplicationVersionText("22.6.8.21", true), "22.6.8.21.ARM");
    EXPECT_EQ(ApplicationVersionText("22.6.8.21", false), "22.6.8.21.MP");
    ReportHeader header;
    header.CODE_ESN = "1";
    // The default header writes ID_FT="-1" and no COMMENT at all, while the explicit empty string
    // in the earlier test wrote COMMENT="". With no name function in the context, NAME_ESN is
    // written empty.
    const std::string text = write(ReportDatasets(), header, {ApplicationVersionText("1.2", true), 3, 0, {}});
    EXPECT_NE(text.find("APP_VER=\"1.2.ARM\" DB_VER=\"3\" FT_VER=\"0\" ID_FT=\"-1\""), std::string::npos);
    EXPECT_EQ(text.find("COMMENT"), std::string::npos);
    EXPECT_NE(text.find("NAME_ESN=\"\""), std::string::npos);
}

TEST_F(ReportDatasetsTest, BadStoredValuesLeaveTheDatasetsUnchanged)
{
    ReportDatasets datasets = load(reportText("report.xml"));
    const std::string head = "<REPORT_ROOT><REPORT><DESCRIPTION/><ROW_REPORT><row ID_ROWRPT=\"1\" ID_DTABLE=\"1\" ";
    const std::string duplicateCell = head +
                                      "ID_DROW=\"1\" TYPE_ROW=\"1\"/></ROW_REPORT><GRAPH_CELL>"
                                      "<row ID_ROWRPT=\"1\" ID_DGP=\"2\" ID_UOM=\"3\" VALUE_GCELL=\"1\"/>\n"
                                      "<row ID_ROWRPT=\"1\" ID_DGP=\"2\" ID_UOM=\"3\" VALUE_GCELL=\"2\"/>"
                                      "</GRAPH_CELL></REPORT></REPORT_ROOT>";
    // 40000 is outside the range that TYPE_ROW accepts, while the same row with a small type reads
    // fine above.
    const std::string hugeType = head + "ID_DROW=\"1\" TYPE_ROW=\"40000\"/></ROW_REPORT></REPORT></REPORT_ROOT>";
    const std::pair<std::string, std::string> cases[] = {
        {duplicateCell, "строка 2, ячейка (ID_ROWRPT=1, ID_DGP=2, ID_UOM=3) указана повторно."},
        {hugeType, "значение атрибута TYPE_ROW вне допустимого диапазона."},
    };
    // Each bad document must throw ReportFormatError and leave the 7 rows and 4 cells loaded
    // earlier unchanged. The rows-only read used by the report check must refuse it with the same
    // message.
    for (const auto& [text, message] : cases) {
        ReportDocument document = ReportDocument::parse(text);
        try {
            datasets.LoadReportDataSetsFromXML(document, *templateDocument.datasets());
            ADD_FAILURE() << "no error";
        } catch (const ReportFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        EXPECT_EQ(datasets.rows().size(), 7u);
        EXPECT_EQ(datasets.cells().size(), 4u);
        // The rows-only read (report check) refuses the document with the same message.
        try {
            ReadReportRowsChecked(document, *templateDocument.datasets());
            ADD_FAILURE() << "no error from the rows-only read";
        } catch (const ReportFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // A readable document: the rows-only read gives the rows the load gives.
    const ReportDocument document = ReportDocument::parse(reportText("report.xml"));
    const RowsTable rows = ReadReportRowsChecked(document, *templateDocument.datasets());
    ASSERT_EQ(rows.size(), datasets.rows().size());
    // Position by position, the rows-only read must match the full load, including the order of
    // the rows.
    for (RowsTable::Position p = 0; p < rows.size(); ++p) EXPECT_EQ(rows[p], datasets.rows()[p]);
}

TEST_F(ReportDatasetsTest, MissingFixedRowsAreAddedOnce)
{
    ReportDatasets datasets = load(reportText("report.xml"));
    std::int64_t next = 100;
    const RowIdSource newId = [&next] { return next++; };
    // The template's two fixed rows missing from the report get ids 100 and 101 from the counter.
    // They take positions 7 and 8, with CODE_DROW 110 and 490 taken from the template. The second
    // call finds both and adds nothing.
    datasets.LoadMissingFixedRows(*templateDocument.datasets(), newId);

    ASSERT_EQ(datasets.rows().size(), 9u);
    EXPECT_EQ(datasets.rows()[7], (ReportRow{100, 5502, 110, N32, std::nullopt, N64, N64, "", N64, 5301, 1, ""}));
    EXPECT_EQ(datasets.rows()[8], (ReportRow{101, 5522, 490, N32, std::nullopt, N64, N64, "", N64, 5303, 1, ""}));
    datasets.LoadMissingFixedRows(*templateDocument.datasets(), newId);
    EXPECT_EQ(datasets.rows().size(), 9u);
}

TEST_F(ReportDatasetsTest, RowsSourceShowsNullsAsMinusOne)
{
    const ReportDatasets datasets = load(reportText("report.xml"));
    const RowsTableSource source(datasets.rows());
    ASSERT_EQ(source.rowCount(), 7u);
    // Row 6 is 9007, whose ID_REF 0 was read as NULL; the view shows it as -1.
    const templates::ReportRowInfo info = source.row(6);
    EXPECT_EQ(info.ID_ROWRPT, 9007);
    EXPECT_EQ(info.ID_REF, -1);
    EXPECT_EQ(info.TYPE_ROW, 3);
    EXPECT_EQ(info.ID_UOM, 62);
}

}  // namespace
}  // namespace ovidat::reports
