/*
 * Tests CheckMandatoryControl on one-cell reports built from a fixed template, using a report
 * version that counts data loads and status writes and can make the write throw. Formula 1, at
 * level 0, needs G1 of row 100 above 0; formula 2, at level 1, needs it above 100, so the value 5
 * fails only formula 2. The tests cover a stored checked status, which formulas decide the
 * verdict, a failing status write, and the fixed rows added on load.
 */
#include <gtest/gtest.h>

#include "ControlSamples.h"
#include "ScriptedInteraction.h"
#include "controls/MandatoryControl.h"

namespace ovidat::controls {
namespace {

// A report version whose writes of STATUS are counted and may fail.
class CountingVersion : public ReportDocumentVersion {
public:
    using ReportDocumentVersion::ReportDocumentVersion;
    // Counts LoadReportDataSets calls, which shows whether a control actually read the report
    // data.
    int loads = 0;
    int writes = 0;
    // When set, WriteStatus throws Error before the base write, so the stored status stays as it
    // was; passOn is what PassWriteErrorsOn returns.
    bool failWrite = false;
    bool passOn = false;

    void LoadReportDataSets(reports::ReportDatasets& datasets) override
    {
        ++loads;
        ReportDocumentVersion::LoadReportDataSets(datasets);
    }
    void WriteStatus(int status) override
    {
        ++writes;
        if (failWrite) throw Error("Запись заблокирована");
        ReportDocumentVersion::WriteStatus(status);
    }
    bool PassWriteErrorsOn() const override { return passOn; }
};

class MandatoryControlTest : public ::testing::Test {
protected:
    templates::TemplateDocument templateDocument = test::templateWith(
        "formula 1 level 0 cell { check T1.R100.G1 > 0; }\nformula 2 level 1 cell { check T1.R100.G1 > 100; }");
    ReferenceBranchCache branches;
    ovidat::test::ScriptedInteraction ui;

    static std::string report(const std::string& value)
    {
        return "<REPORT_ROOT><REPORT><DESCRIPTION ID_FT=\"7001\" ID_P=\"20241\" CODE_ESN=\"123456789012\"/>"
               "<ROW_REPORT><row ID_ROWRPT=\"1\" ID_DTABLE=\"7301\" ID_UOM=\"71\" ID_DROW=\"7501\" TYPE_ROW=\"1\"/>"
               "</ROW_REPORT><GRAPH_CELL><row ID_ROWRPT=\"1\" ID_DGP=\"7401\" ID_UOM=\"71\" VALUE_GCELL=\"" +
               value + "\"/></GRAPH_CELL></REPORT></REPORT_ROOT>";
    }
};

TEST_F(MandatoryControlTest, ACheckedVersionPassesWithoutAControlUnlessTheStatusIsIgnored)
{
    // The version starts as checked, so the call with false passes without loading. With true the
    // control runs, -1 fails formula 1, the status drops to needs-check and one error message is
    // shown.
    CountingVersion version(report("-1"), templateDocument, {}, kStatusChecked);
    EXPECT_TRUE(CheckMandatoryControl(false, version, templateDocument, branches, ui));
    EXPECT_EQ(version.loads, 0);
    EXPECT_FALSE(CheckMandatoryControl(true, version, templateDocument, branches, ui));
    EXPECT_EQ(version.loads, 1);
    EXPECT_EQ(version.ReadStatus(), kStatusNeedsCheck);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              "Выполнение операции прервано.\r\nОтчет не удовлетворяет требованиям обязательного контроля.\r\n"
              "Сведения о нарушениях в формулах контроля содержатся в протоколе контроля.  ");
    EXPECT_EQ(ui.messages()[0].caption, "Ошибка");
}

TEST_F(MandatoryControlTest, OnlyMandatoryFormulasDecideAndTheVerdictIsStored)
{
    CountingVersion version(report("5"), templateDocument, {});
    EXPECT_TRUE(CheckMandatoryControl(false, version, templateDocument, branches, ui));  // level 1 fails, ignored
    EXPECT_EQ(version.ReadStatus(), kStatusChecked);
    EXPECT_EQ(version.writes, 1);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MandatoryControlTest, AStatusThatCannotBeWrittenIsShownOrPassedOn)
{
    CountingVersion version(report("5"), templateDocument, {});
    version.failWrite = true;
    // With passOn false the write error is only shown and the verdict still passes; with passOn
    // true the same error leaves the call.
    EXPECT_TRUE(CheckMandatoryControl(false, version, templateDocument, branches, ui));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Запись заблокирована  ");
    version.passOn = true;
    EXPECT_THROW(CheckMandatoryControl(false, version, templateDocument, branches, ui), Error);
}

TEST_F(MandatoryControlTest, MissingFixedRowsTakeNewIdentifiers)
{
    ReportDocumentVersion version(report("5"), templateDocument, {});
    reports::ReportDatasets datasets;
    version.LoadReportDataSets(datasets);
    std::vector<std::int64_t> ids;
    for (reports::RowsTable::Position p = 0; p < datasets.rows().size(); ++p)
        ids.push_back(datasets.rows()[p].ID_ROWRPT);
    // Loading a report that holds only row 1 adds the absent fixed rows under the next
    // identifiers, 2 and 3.
    EXPECT_EQ(ids, std::vector<std::int64_t>({1, 2, 3}));  // rows 110 and 510 added
}

}  // namespace
}  // namespace ovidat::controls
