/*
 * Runs ControlRun over small templates and reports built by test helpers, and checks by XPath the
 * protocol XML it writes. The fixture's use builds a TemplateDocument from formula text and a
 * TestReport over it. run or runWith then creates a fresh ControlRun with a fixed clock, and
 * SaveProtocolToXML fills protocol and returns whether the report passed. entries flattens each
 * violation into one line, so most tests compare the whole list in protocol order, with automatic
 * total checks ahead of formulas in the tests that have both.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ControlSamples.h"
#include "common/XPath.h"
#include "controls/ControlRun.h"

namespace ovidat::controls {
namespace {

using common::XPath;
using namespace test::ids;

// A fixed run time keeps ProtocolInfo/@Date predictable: 02.05.2024 09:05:07.
constexpr db::DbTimestamp kRunTime{2024, 5, 2, 9, 5, 7, 0};

class ControlRunTest : public ::testing::Test {
protected:
    std::unique_ptr<templates::TemplateDocument> templateDocument;
    std::unique_ptr<test::TestReport> report;
    // The report date and the InfoESN line checked below come from these fields, and tests change
    // fields of version before a run.
    ReportVersionInfo version{kRegion01, {2024, 4, 15, 10, 20, 30, 0}, "123456789012", 20241};
    common::XmlDocument protocol;

    void use(const std::string& formulas)
    {
        // Template and report are rebuilt together, so the report always matches the current
        // template.
        templateDocument = std::make_unique<templates::TemplateDocument>(test::templateWith(formulas));
        report = std::make_unique<test::TestReport>(*templateDocument);
    }

    bool run(const std::optional<TControlLevelList>& levels = std::nullopt, bool stepByStep = false)
    {
        // A new empty index for every run, so nothing from an earlier run carries over.
        reports::GraphCellIndex index;
        return runWith(index, levels, stepByStep);
    }

    // A run over an index that lives on, as the report editor keeps it between runs.
    bool runWith(reports::GraphCellIndex& index, const std::optional<TControlLevelList>& levels = std::nullopt,
                 bool stepByStep = false)
    {
        // protocol is reset first, so entries and text see only this run's output. A new
        // ReferenceBranchCache is also made for every run.
        protocol = common::XmlDocument();
        ReferenceBranchCache branches;
        ControlRun control(*templateDocument, report->datasets.rows(), report->datasets.cells(), index, branches,
                           version);
        // With the clock injected, the protocol date always equals kRunTime.
        control.setClock([] { return kRunTime; });
        return control.SaveProtocolToXML(protocol, levels, stepByStep);
    }

    std::string text(const std::string& expression) { return XPath::stringValue(protocol, expression); }

    // Each violation as "New Delim level | NumberFormula | FString | NumberRes | FValue".
    std::vector<std::string> entries()
    {
        std::vector<std::string> out;
        // Reads each TableAndFormula in document order. The first three fields are the NewFormula,
        // DelimFormula and ControlLevel attributes, missing attributes read as empty, and a
        // missing NumberRes shows as a dash.
        for (common::XmlNode e : XPath::select(protocol, "/ProtocolRoot/ReportErrorList/ReportError/TableAndFormula")) {
            const common::XmlNode exec = e.firstChild("FormulaExec");
            out.push_back(e.attribute("NewFormula", "") + " " + e.attribute("DelimFormula", "") + " " +
                          e.attribute("ControlLevel", "") + " | " + e.firstChild("NumberFormula").text() + " | " +
                          e.attribute("FString", "") + " | " + exec.attribute("NumberRes", "-") + " | " +
                          exec.firstChild("StepRes").attribute("FValue", ""));
        }
        return out;
    }
};

TEST_F(ControlRunTest, AReportWithoutViolationsHasTheHeadingOnlyAndPasses)
{
    use("formula 1 row table 1 { check G1 >= 0; }");
    report->cell(report->fixed(kRow100), 7401, "5", kRubles);
    EXPECT_TRUE(run());
    EXPECT_EQ(text("/ProtocolRoot/@Name"), "Протокол контроля по форме «7-контроль» за I квартал 2024");
    EXPECT_EQ(text("/ProtocolRoot/ProtocolInfo/@Date"), "02.05.2024   09:05:07");
    EXPECT_EQ(text("/ProtocolRoot/ProtocolInfo/@Detailed"), "False");
    // With no levels given, only level 0 is listed.
    EXPECT_EQ(text("/ProtocolRoot/ProtocolInfo/@ControlLevels"), "Степень обязательности: 0");
    EXPECT_EQ(text("/ProtocolRoot/ReportErrorList/ReportError/@DateReport"), "15.04.2024");
    EXPECT_EQ(text("//InfoESN"), "Код ОКПО: 123456789012;   Детализация: Брестская область");
    // Exactly five elements: a report without violations adds nothing beyond the heading.
    EXPECT_EQ(XPath::select(protocol, "//*").size(), 5u);  // root, info, list, report, InfoESN
}

TEST_F(ControlRunTest, TheUnitLineNamesTheDetailingOnlyWhenTheTemplateListHasIt)
{
    use("");
    version.ID_REF = 4242;
    // Levels 2 and 7 are listed after 0, and true asks for step-by-step detail.
    run(TControlLevelList{2, 7}, true);
    // ID_REF 4242 matches no detailing in the template's list, so only the code is shown. Below,
    // with the code cleared, only the detailing is shown.
    EXPECT_EQ(text("//InfoESN"), "Код ОКПО: 123456789012");
    EXPECT_EQ(text("/ProtocolRoot/ProtocolInfo/@ControlLevels"), "Степень обязательности: 0, 2, 7");
    EXPECT_EQ(text("/ProtocolRoot/ProtocolInfo/@Detailed"), "True");
    version.CODE_ESN.clear();
    version.ID_REF = kRegion02;
    run();
    EXPECT_EQ(text("//InfoESN"), "Детализация: Витебская область");
}

TEST_F(ControlRunTest, RecommendedViolationsAreListedButOnlyMandatoryOnesFailTheReport)
{
    use("formula 1 level 0 row table 1 { comment \"Основная\"; check G1 >= G2; }\n"
        "formula 2 level 1 row table 1 { check G1 = 0; }");
    const auto r100 = report->fixed(kRow100);
    report->cell(r100, 7401, "5", kRubles);
    report->cell(r100, 7402, "1", kRubles);
    // Without levels, formula 2 at level 1 is not evaluated, and formula 1 holds because 5 >= 1.
    EXPECT_TRUE(run());  // the recommended formula is not evaluated
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(run(TControlLevelList{1}));
    // 5 = 0 fails, but a level-1 violation is only listed and the run still passes.
    EXPECT_EQ(entries(), std::vector<std::string>({"True False 1 | Контроль 2 | G1 = 0: | Стр. 100 | 5   =   0"}));

    report->cell(r100, 7402, "6", kRubles);
    // With G2 set to 6, 5 >= 6 fails at level 0 and the run fails. The level-1 entry now has
    // DelimFormula True, as each group after the first does in these tests.
    EXPECT_FALSE(run(TControlLevelList{1}));
    EXPECT_EQ(entries(), std::vector<std::string>({
                             "True False 0 | Контроль 1 | G1 >= G2: | Стр. 100 | 5   >=   6",
                             "True True 1 | Контроль 2 | G1 = 0: | Стр. 100 | 5   =   0",
                         }));
    EXPECT_EQ(text("//TableAndFormula[1]/@FComment"), "Основная");
    EXPECT_EQ(text("//TableAndFormula[2]/@FComment"), "");
}

TEST_F(ControlRunTest, AFormulaViolatedInSeveralGraphsStartsOneGroup)
{
    use("formula 1 graph table 1 { check R100 + R200 > 0; }");
    const auto r100 = report->fixed(kRow100);
    report->cell(r100, 7405, "1", kRubles);
    report->cell(r100, 7406, "-1", kDollars);
    report->cell(report->free(kFree200, 1), 7406, "2", kDollars);
    // The check fails in three graphs and still forms one group: only the first entry has
    // NewFormula True.
    EXPECT_FALSE(run());
    EXPECT_EQ(entries(), std::vector<std::string>({
                             "True False 0 | Контроль 1 | R100 + R200 > 0: | Гр. 1 | 0   +   0   >   0",
                             "False False 0 | Контроль 1 | R100 + R200 > 0: | Гр. 2 | 0   +   0   >   0",
                             "False False 0 | Контроль 1 | R100 + R200 > 0: | Гр. 3 | 0   +   0   >   0",
                         }));
}

TEST_F(ControlRunTest, AutomaticChecksCompareTotalsWithTheirChildren)
{
    use("formula 1 cell { check T1.R100.G1 > 0; }");
    const auto a1 = report->position(kBlock300, kA1, kRubles, 1);
    const auto a11 = report->position(kBlock300, kA11, kRubles, 2);
    const auto a12 = report->position(kBlock300, kA12, kRubles, 3);
    report->cell(a1, 7401, "5", kRubles);
    report->cell(a11, 7401, "3", kRubles);
    report->cell(a12, 7401, "4", kRubles);
    report->cell(a1, 7402, "-1", kRubles);
    report->cell(a11, 7402, "2", kRubles);
    const auto a = report->position(kBlock400, kA, kRubles, 1);
    const auto a2 = report->position(kBlock400, kA2, kRubles, 2);
    report->cell(a, 7401, "10", kRubles);
    report->cell(a2, 7401, "4", kRubles);
    // In block 300, A.1 has 5 against 3 + 4 in graph 1 and -1 against 2 + 0 in graph 2, so both
    // fail >=. In block 400, A has 10 against the missing A.1, counted as 0, plus 4, so it fails
    // =. Formula 1 fails because T1.R100.G1 is unset and shown as 0.
    EXPECT_FALSE(run(std::nullopt, true));
    EXPECT_EQ(entries(),
              std::vector<std::string>({
                  "True False 0 | Автоматический контроль: | Т(1).С(300)   'A.1'   >=   'A.1.1' + 'A.1.2' | "
                  "Гр. 1 | 5   >=   3   +   4",
                  "False False 0 | Автоматический контроль: | Т(1).С(300)   'A.1'   >=   'A.1.1' + 'A.1.2' | "
                  "Гр. 2 | (-1)   >=   2   +   0",
                  "True True 0 | Автоматический контроль: | Т(1).С(400)   'A'   =   'A.1' + 'A.2' | Гр. 1 | "
                  "10   =   0   +   4",
                  "True True 0 | Контроль 1 | T1.R100.G1 > 0: | - | 0   >   0",
              }));
    EXPECT_EQ(text("//TableAndFormula[2]//Step/@FormulaExpr"), "(-1)   >=   2");
    // Delta is the left side minus the right side: -1 - (2 + 0) = -3. Negative values are shown in
    // parentheses.
    EXPECT_EQ(text("//TableAndFormula[2]//Step/@Delta"), "-3");
    EXPECT_EQ(text("//TableAndFormula[2]//Step/@Result"), "False");
    // Automatic checks carry no ExprNumber, unlike formula steps.
    EXPECT_EQ(XPath::select(protocol, "//TableAndFormula[2]//Step/@ExprNumber").size(), 0u);
}

TEST_F(ControlRunTest, StepByStepEntriesListTheComparisons)
{
    use("formula 1 row table 2 { check G1 >= G2 && G1 < 100; }");
    const auto tonnes = report->position(kBlock500, kA11, kTonnes, 1);
    const auto kilos = report->position(kBlock500, kA11, kKilograms, 1);
    report->cell(tonnes, 7411, "200", kTonnes);
    report->cell(kilos, 7411, "7", kKilograms);
    report->cell(kilos, 7412, "8", kDollars);
    EXPECT_FALSE(run(std::nullopt, true));
    // The automatic checks come first: A.1 has a cell of its own only through its children.
    // Rows of one position come in unit-name order.
    EXPECT_EQ(entries(),
              std::vector<std::string>({
                  "True False 0 | Автоматический контроль: | Т(2).С(500)   'A.1'   >=   'A.1.2' + 'A.1.1' | "
                  "Гр. 1 'тонна' | 0   >=   0   +   200",
                  "False False 0 | Автоматический контроль: | Т(2).С(500)   'A.1'   >=   'A.1.2' + 'A.1.1' | "
                  "Гр. 2 | 0   >=   0   +   8",
                  "True True 0 | Контроль 1 | G1 >= G2 && G1 < 100: | Стр. 500, 'A.1.1', 'килограмм' | "
                  "7   >=   8   И   7   <   100",
                  "False False 0 | Контроль 1 | G1 >= G2 && G1 < 100: | Стр. 500, 'A.1.1', 'тонна' | "
                  "200   >=   8   И   200   <   100",
              }));
    // The third entry is the kilogram row. 7 >= 8 fails with Delta 7 - 8 = -1 and 7 < 100 holds,
    // and each comparison is its own numbered Step.
    const auto steps = XPath::select(protocol, "//TableAndFormula[3]//Step");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].attribute("FormulaExpr", ""), "7   >=   8");
    EXPECT_EQ(steps[0].attribute("FormulaValue", ""), "7   >=   8");
    EXPECT_EQ(steps[0].attribute("Delta", ""), "-1");
    EXPECT_EQ(steps[0].attribute("ExprNumber", ""), "1");
    // FormulaString is present on a step but empty, since the dash fallback is not returned.
    EXPECT_EQ(steps[0].attribute("FormulaString", "-"), "");
    EXPECT_EQ(steps[0].attribute("Result", ""), "False");
    EXPECT_EQ(steps[1].attribute("FormulaExpr", ""), "7   <   100");
    EXPECT_EQ(steps[1].attribute("ExprNumber", ""), "2");
    EXPECT_EQ(steps[1].attribute("Result", ""), "True");
}

TEST_F(ControlRunTest, RowsOfOnePositionAreCheckedOnceWhenTheirGraphsHaveUnits)
{
    use("formula 1 row table 2 { check G2 > 0; }\n"
        "formula 2 row table 1 { check G1 > 0; }");
    report->position(kBlock500, kA11, kTonnes, 1);
    report->position(kBlock500, kA11, kKilograms, 1);
    report->free(kFree200, 3);
    // No cells are filled, so both checks fail on zeros. The two unit rows of A.1.1 give one entry
    // with no unit name, and free row 200 shows its number 3.
    EXPECT_FALSE(run());
    EXPECT_EQ(entries(), std::vector<std::string>({
                             "True False 0 | Контроль 1 | G2 > 0: | Стр. 500, 'A.1.1' | 0   >   0",
                             "True True 0 | Контроль 2 | G1 > 0: | Стр. 200, 3 | 0   >   0",
                         }));
}

TEST_F(ControlRunTest, AFreeRowWithoutNumberShowsNumberZero)
{
    use("formula 1 row table 1 { check G1 > 0; }");
    // A free row whose number is kNull is labelled with 0.
    report->free(kFree200, reports::kNull<std::int32_t>);
    EXPECT_FALSE(run());
    EXPECT_EQ(entries(), std::vector<std::string>({"True False 0 | Контроль 1 | G1 > 0: | Стр. 200, 0 | 0   >   0"}));
}

TEST_F(ControlRunTest, FormulasForOtherDetailingPositionsAreSkipped)
{
    use("formula 1 cell { detailing '02'; check T1.R100.G1 > 0; }\n"
        "formula 2 cell { detailing '01', '02'; check T1.R100.G1 > 1; }");
    // Only formula 2 reaches the protocol: formula 1, limited to detailing '02', is skipped for
    // this report.
    EXPECT_FALSE(run());
    EXPECT_EQ(entries(), std::vector<std::string>({"True False 0 | Контроль 2 | T1.R100.G1 > 1: | - | 0   >   1"}));
}

// A children or block sum beyond the decimal type fails only the check or formula that
// needs it, with "переполнение" where the sum goes; the run goes on, and later runs over
// the same index (the editor keeps it) give the right totals once the values change.
TEST_F(ControlRunTest, ASumBeyondTheDecimalTypeFailsOnlyItsOwnCheck)
{
    use("formula 1 cell { check T1.R400['A'].G1 > 0; }\n"
        "formula 2 cell { check T1.R100.G1 > 0; }");
    // Sixty-four nines in both A.1 and A.2: their sum does not fit the decimal type.
    const std::string nines(64, '9');
    const auto a1 = report->position(kBlock400, kA1, kRubles, 1);
    const auto a2 = report->position(kBlock400, kA2, kRubles, 2);
    report->cell(a1, 7401, nines, kRubles);
    report->cell(a2, 7401, nines, kRubles);
    report->cell(report->fixed(kRow100), 7401, "1", kRubles);
    reports::GraphCellIndex index;
    EXPECT_FALSE(runWith(index, std::nullopt, true));
    // The automatic check for A and formula 1 both show переполнение in place of the sum, and
    // formula 2 holds with G1 = 1, so it adds nothing.
    EXPECT_EQ(entries(), std::vector<std::string>({
                             "True False 0 | Автоматический контроль: | Т(1).С(400)   'A'   =   'A.1' + 'A.2' | "
                             "Гр. 1 | 0   =   переполнение",
                             "True True 0 | Контроль 1 | T1.R400['A'].G1 > 0: | - | переполнение   >   0",
                         }));
    EXPECT_EQ(text("//TableAndFormula[1]//Step/@FormulaExpr"), "0   =   переполнение");
    // With no sum available, Delta is ? instead of a number.
    EXPECT_EQ(text("//TableAndFormula[1]//Step/@Delta"), "?");
    EXPECT_EQ(text("//TableAndFormula[2]//Step/@FormulaExpr"), "переполнение   >   0");

    EXPECT_FALSE(runWith(index));  // the same index, unchanged: the same verdict and entries
    EXPECT_EQ(entries().size(), 2u);

    report->cell(a1, 7401, "2", kRubles);
    report->cell(a2, 7401, "3", kRubles);
    report->cell(report->position(kBlock400, kA, kRubles, 3), 7401, "5", kRubles);  // the filled total
    index.GraphCellDictUnPrepare();  // as the editor does when data changes
    // Now A.1 + A.2 = 2 + 3 = 5 equals the filled total, so after unpreparing the index both
    // checks pass.
    EXPECT_TRUE(runWith(index));
    EXPECT_EQ(entries(), std::vector<std::string>());
}

// A formula without steps cannot show that the report is right: it is violated (its text
// with the values it could not get), and at level 0 it fails the report.
TEST_F(ControlRunTest, AFormulaWithoutStepsIsViolated)
{
    templateDocument = std::make_unique<templates::TemplateDocument>(templates::TemplateDocument::parse(
        test::templateText("<FORMULA_ROOT/>",
                           R"(<FORMULA_ROOT><FORMULAS><row ID_FL="1" ORDER_NUM="4" CONTROL_LEVEL="0" FORMULA_TYPE="2" )"
                           R"(FORMULA_TEXT="T1.R100.G1 &gt; 0" PARSED_TEXT="##1&gt;0"/></FORMULAS></FORMULA_ROOT>)")));
    report = std::make_unique<test::TestReport>(*templateDocument);
    report->cell(report->fixed(kRow100), 7401, "1", kRubles);
    EXPECT_FALSE(run());
    EXPECT_EQ(entries(), std::vector<std::string>({"True False 0 | Контроль 4 | T1.R100.G1 > 0: | - | ??1   >   0"}));
}

// A position of complete total whose own cell is dead is never looked at by the automatic
// control, so nothing computed its children sum before the formulas run. It is summed when
// a formula asks; counting it as 0 would fail this report although A.1 + A.2 = 15.
TEST_F(ControlRunTest, AnUncheckedCompleteTotalIsSummedWhenAFormulaReadsIt)
{
    // The extra row lists given to templateWith set up the dead own cell of the complete total
    // described above.
    templateDocument = std::make_unique<templates::TemplateDocument>(
        test::templateWith("formula 1 cell { check T1.R300['A'].G1 = 15; }", R"(<row ID_DROW="7502" ID_DGP="7405"/>)",
                           R"(<row ID_DROW="7502" ID_DGP="7405"/><row ID_DROW="7504" ID_DGP="7401" ID_REF="7101"/>)"));
    report = std::make_unique<test::TestReport>(*templateDocument);
    report->cell(report->position(kBlock300, kA1, kRubles, 1), 7401, "9", kRubles);
    report->cell(report->position(kBlock300, kA2, kRubles, 2), 7401, "6", kRubles);
    // 9 + 6 = 15, so the formula holds only if the total is summed from its children when the
    // formula reads it.
    EXPECT_TRUE(run());
    EXPECT_EQ(entries(), std::vector<std::string>());
}

TEST_F(ControlRunTest, AMissingReferencePositionEndsTheRun)
{
    use("");
    // 9999 is not a position the run can find, so the run ends with Error instead of writing a
    // protocol entry.
    report->cell(report->position(kBlock300, 9999, kRubles), 7401, "1", kRubles);
    EXPECT_THROW(run(), Error);
}

}  // namespace
}  // namespace ovidat::controls
