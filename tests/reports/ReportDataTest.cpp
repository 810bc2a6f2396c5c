/*
 * Tests ReportData, which holds a report document, the datasets read from it and a cell index that
 * is built only on request. The tests check three things. When both texts are given, loading takes
 * the history text over the list text. Each change to the data under the index drops the index, so
 * the next lookup rebuilds it. A text that fails to parse leaves the loaded document, rows and
 * index as they were. The valueOf helper rebuilds the index when it is missing before reading a
 * cell.
 */
#include <gtest/gtest.h>

#include "ReportSamples.h"
#include "reports/ReportData.h"

namespace ovidat::reports {
namespace {

class ReportDataTest : public ::testing::Test {
protected:
    templates::TemplateDocument templateDocument = test::sampleTemplate();
    ReportData data;

    // Builds the index only when GraphCellDictPrepared reports none, so each read sees the
    // datasets as they stand. The index takes unit, graph, row, drow, which is not the order of
    // this helper's parameters.
    common::Decimal valueOf(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom, std::int64_t idDrow)
    {
        if (!data.GraphCellDictPrepared()) data.GraphCellDictPrepare(templateDocument);
        return data.index().GetValueGraphCell(idUom, idDgp, idRowRpt, idDrow);
    }
};

TEST_F(ReportDataTest, HistoryVersionIsPreferredWhenTheHistoryIsOpen)
{
    const std::string list = test::reportText("report.xml");
    const std::string history = "<REPORT_ROOT><REPORT><DESCRIPTION ID_FT=\"9\"/></REPORT></REPORT_ROOT>";
    // With a history text present, its description is the one loaded (ID_FT "9"). Passing nullopt
    // then falls back to the list text, whose sample has 7 rows.
    data.LoadReportXMLFromDS(history, list);
    EXPECT_EQ(GetReportDescriptionNode(data.document().dom()).attribute("ID_FT", ""), "9");
    data.LoadReportXMLFromDS(std::nullopt, list);
    EXPECT_EQ(data.document().rows().size(), 7u);
}

TEST_F(ReportDataTest, TheIndexIsDroppedWheneverTheDataUnderItChanges)
{
    // A stub record added before the load must be gone after it: loading clears the stubs.
    data.datasets().stubs().GraphStubTableNewRecord(9001);
    data.LoadReportXMLFromDS(std::nullopt, test::reportText("report.xml"));
    EXPECT_EQ(data.datasets().stubs().size(), 0u);
    data.LoadReportDataSetsFromXML(templateDocument);
    EXPECT_EQ(valueOf(9001, 5401, 61, 5501), common::Decimal::fromInt(100));

    // The setter takes unit, graph, row (61, 5401, 9001), the reverse of valueOf's first three
    // arguments, and drops the index.
    data.SetValueGraphCell("1", "250.5", 61, 5401, 9001);
    EXPECT_FALSE(data.GraphCellDictPrepared());
    EXPECT_EQ(valueOf(9001, 5401, 61, 5501), common::Decimal::fromText("250.5"));
    EXPECT_EQ(data.GetValueGraphCellAsString(61, 5401, 9001), "250.5");

    // With the cell deleted, a rebuilt index has no entry for it and the lookup gives zero.
    data.DeleteGraphCell(61, 5401, 9001);
    EXPECT_FALSE(data.GraphCellDictPrepared());
    EXPECT_TRUE(valueOf(9001, 5401, 61, 5501).isZero());

    // Reading the datasets again brings back the stored 100 and leaves the index unbuilt, as any
    // other change does.
    data.LoadReportDataSetsFromXML(templateDocument);
    EXPECT_FALSE(data.GraphCellDictPrepared());
    EXPECT_EQ(valueOf(9001, 5401, 61, 5501), common::Decimal::fromInt(100));
}

TEST_F(ReportDataTest, ABrokenStoredReportLeavesTheOpenOneAsItWas)
{
    data.LoadReportXMLFromDS(std::nullopt, test::reportText("report.xml"));
    data.LoadReportDataSetsFromXML(templateDocument);
    data.GraphCellDictPrepare(templateDocument);
    // The truncated text throws before anything is replaced: the index built just above survives
    // and the 7 rows stay.
    EXPECT_THROW(data.LoadReportXMLFromDS(std::nullopt, "<REPORT_ROOT>"), XmlParseError);
    EXPECT_TRUE(data.GraphCellDictPrepared());
    EXPECT_EQ(data.document().rows().size(), 7u);

    std::int64_t next = 500;
    // Ids come from a counter starting at 500. The template has two fixed rows the report lacks,
    // so saving the datasets back makes the document's row list 7 + 2 = 9.
    data.LoadMissingFixedRows(templateDocument, [&next] { return next++; });
    TUsers users;
    users.CreateEmptyDS();
    data.SaveDataSetToReportXMLDoc({}, users, {});
    EXPECT_EQ(data.document().rows().size(), 9u);
}

}  // namespace
}  // namespace ovidat::reports
