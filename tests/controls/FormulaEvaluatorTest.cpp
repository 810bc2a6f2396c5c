/*
 * Checks FormulaEvaluator against reports built with TestReport: which rows, positions, units and
 * detailings graph, row and cell formulas read, and how the step protocol and rendered text show
 * values, errors and overflows. It also checks that a reference row with an unknown position stops
 * the run. Each test calls use to compile its formulas into the sample template and start a fresh
 * report, fills rows and cells, then calls start with a formula number and evaluates. The graph
 * cell index and ControlContext are built only on the first start, so every row and cell is added
 * before it, and later start calls keep the first detailing.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ControlSamples.h"
#include "controls/FormulaEvaluator.h"
#include "controls/ReferenceBranchCache.h"

namespace ovidat::controls {
namespace {

using common::Decimal;
using namespace test::ids;

class FormulaEvaluatorTest : public ::testing::Test {
protected:
    std::unique_ptr<templates::TemplateDocument> templateDocument;
    std::unique_ptr<test::TestReport> report;
    reports::GraphCellIndex index;
    ReferenceBranchCache branches;
    // Declared after the template, report, index and branches it refers to, so it is destroyed
    // before them; evaluator, declared after it, is destroyed first.
    std::unique_ptr<ControlContext> context;
    std::unique_ptr<FormulaEvaluator> evaluator;
    // Plans are held by unique_ptr for the fixture's lifetime, so each plan given to beginFormula
    // keeps its address while the vector grows.
    std::vector<std::unique_ptr<FormulaPlan>> plans;

    // Replaces the template and report. A context that is already built still refers to the old
    // ones, which is why the limit test resets it first.
    void use(const std::string& formulas)
    {
        templateDocument = std::make_unique<templates::TemplateDocument>(test::templateWith(formulas));
        report = std::make_unique<test::TestReport>(*templateDocument);
    }

    // Prepares the index over the report and starts formula `idFl`.
    void start(std::int64_t idFl, std::int64_t detailing = -1)
    {
        // Only the first start prepares the index and builds the context, using that call's
        // detailing (-1 by default).
        if (!context) {
            index.GraphCellDictPrepare(report->datasets.rows(), report->datasets.cells(), *templateDocument);
            context = std::make_unique<ControlContext>(*templateDocument, report->datasets.rows(), index, branches,
                                                       detailing);
            evaluator = std::make_unique<FormulaEvaluator>(*context);
        }
        TFormulaList list(true);
        list.OpenDataPacket(*templateDocument);
        list.SetActiveControlLevelList({1, 2, 3});
        // The list is reopened and scanned for idFl on every call. The plan read from the matching
        // record begins on the evaluator, and a missing number fails the test.
        for (bool more = list.first(); more; more = list.next()) {
            if (list.IdFL() != idFl) continue;
            plans.push_back(std::make_unique<FormulaPlan>(FormulaPlan::read(list)));
            evaluator->beginFormula(*plans.back());
            return;
        }
        // FAIL ends only this helper, not the test that called it.
        FAIL() << "no formula " << idFl;
    }

    reports::RowsTable::Position row(std::int64_t idRowRpt) { return report->datasets.rows().findRow(idRowRpt); }

    std::string value() const { return evaluator->finalValue().toString(); }
};

TEST_F(FormulaEvaluatorTest, GraphFormulasTakeFixedRowsAndWholeFreeBlocksInTheGraphsUnit)
{
    use("formula 1 graph table 1 { check R100 = R200 + R110; }");
    const auto r100 = report->fixed(kRow100);
    const auto free1 = report->free(kFree200, 1);
    const auto free2 = report->free(kFree200, 2);
    report->cell(r100, 7401, "10", kRubles);
    report->cell(free1, 7401, "4", kRubles);
    report->cell(free2, 7401, "6.0", kRubles);
    report->cell(r100, 7406, "5", kDollars);
    report->cell(free1, 7406, "3", kDollars);
    report->cell(free2, 7406, "-1", kRubles);  // another unit than the graph's: not counted
    // Worked: for G1 (7401, rubles), R100 is 10, the free block R200 sums 4 and 6.0 to 10, and
    // R110 has no row so it reads 0, giving 10 = 10 + 0 and 1. For G5 (7406, dollars), only
    // free1's 3 counts, giving 5 = 3 + 0 and 0.
    start(1);

    ASSERT_TRUE(evaluator->evaluateGraph(7401));
    EXPECT_EQ(value(), "1");
    EXPECT_EQ(evaluator->renderedText(), "10   =   10   +   0");

    ASSERT_TRUE(evaluator->evaluateGraph(7406));
    EXPECT_EQ(value(), "0");
    EXPECT_EQ(evaluator->renderedText(), "5   =   3   +   0");
    // The protocol lists comparisons only; its Result is the difference of the sides, 5 - 3 = 2.
    const auto steps = evaluator->steps();
    ASSERT_EQ(steps.size(), 1u);  // "+" is not a comparison
    EXPECT_EQ(steps[0].Value, "5   =   3");
    EXPECT_EQ(steps[0].Result, "2");
    EXPECT_FALSE(steps[0].BoolResult);
}

TEST_F(FormulaEvaluatorTest, PositionsOfCompleteTotalCountWithTheirChildrenWhenEmpty)
{
    use("formula 1 graph table 1 { check R300['A'] = 15; }\n"
        "formula 2 graph table 1 { check R400['A'] + R400['B'] = 0; }");
    // Block 300 does not fill totals: A has no row, so it sums A.1's 9 and A.2's 6 to 15, and
    // A.1.1's 9 is not added again beside A.1's own value.
    const auto a1 = report->position(kBlock300, kA1, kRubles, 1);
    const auto a2 = report->position(kBlock300, kA2, kRubles, 2);
    const auto a11 = report->position(kBlock300, kA11, kRubles, 3);
    report->cell(a1, 7401, "9", kRubles);
    report->cell(a2, 7401, "6", kRubles);
    report->cell(a11, 7401, "9", kRubles);
    const auto a400 = report->position(kBlock400, kA, kRubles, 1);
    const auto a2in400 = report->position(kBlock400, kA2, kRubles, 2);
    report->cell(a400, 7401, "-2.5", kRubles);
    report->cell(a2in400, 7401, "100", kRubles);
    start(1);
    ASSERT_TRUE(evaluator->evaluateGraph(7401));
    EXPECT_EQ(value(), "1");  // A has no own cell: A.1 + A.2
    EXPECT_EQ(evaluator->renderedText(), "15   =   15");
    // Graph 7402 has no cells, so A reads 0.
    ASSERT_TRUE(evaluator->evaluateGraph(7402));
    EXPECT_EQ(evaluator->renderedText(), "0   =   15");

    // Block 400 fills totals, so A's own -2.5 stands although A.2 holds 100, and B, without a row,
    // reads 0.
    start(2);
    ASSERT_TRUE(evaluator->evaluateGraph(7401));
    EXPECT_EQ(evaluator->renderedText(), "(-2.5)   +   0   =   0");  // an own value wins
}

TEST_F(FormulaEvaluatorTest, UnitsComeFromTheGraphThenThePriorityRowThenTheTable)
{
    use("formula 1 graph table 2 { check R500['A.1.1', '168'] > R500['A.1.1', '166']; }\n"
        "formula 2 cell { check T2.R510.G1 + T2.R510.G2 = 0; }");
    // Two rows of position A.1.1 in block 500, one in tonnes and one in kilograms; R510 is the
    // priority row of table 2.
    const auto tonnes = report->position(kBlock500, kA11, kTonnes, 1);
    const auto kilos = report->position(kBlock500, kA11, kKilograms, 1);
    const auto total = report->fixed(kRow510);
    report->cell(tonnes, 7411, "2", kTonnes);
    report->cell(kilos, 7411, "2000", kKilograms);
    report->cell(tonnes, 7412, "7", kDollars);
    report->cell(total, 7411, "3", kTonnes);
    report->cell(total, 7412, "4", kDollars);
    report->cell(total, 7411, "99", kKilograms);  // not the row's unit
    start(1);
    ASSERT_TRUE(evaluator->evaluateGraph(7411));  // G1 has no unit: the argument's
    EXPECT_EQ(evaluator->renderedText(), "2   >   2000");
    ASSERT_TRUE(evaluator->evaluateGraph(7412));  // G2 has its own: both arguments read dollars
    EXPECT_EQ(evaluator->renderedText(), "7   >   7");

    // The cell formula reads R510. G1 has no unit, so the row's tonnes give 3 and not the 99 in
    // kilograms; G2's own dollars give 4.
    start(2);
    ASSERT_TRUE(evaluator->evaluateCell());
    EXPECT_EQ(evaluator->renderedText(), "3   +   4   =   0");
}

TEST_F(FormulaEvaluatorTest, RowFormulasReadTheRowsCellsAndTotalsByTheirTemplateRow)
{
    use("formula 1 row table 1 { check G1 >= G2 + G3; }");
    const auto r100 = report->fixed(kRow100);
    report->cell(r100, 7401, "5", kRubles);
    report->cell(r100, 7402, "2", kRubles);
    report->cell(r100, 7404, "4", kRubles);
    const auto a300 = report->position(kBlock300, kA, kRubles, 1);
    const auto a2in300 = report->position(kBlock300, kA2, kRubles, 2);
    const auto a400 = report->position(kBlock400, kA, kRubles, 1);
    const auto a2in400 = report->position(kBlock400, kA2, kRubles, 2);
    // The A rows hold 20 and the A.2 rows 12 in both blocks. Block 300 ignores A's 20 and takes
    // the children's 12, while block 400 keeps 20.
    for (auto id : {a300, a400}) report->cell(id, 7401, "20", kRubles);
    for (auto id : {a2in300, a2in400}) report->cell(id, 7401, "12", kRubles);
    start(1);

    // 5 >= 2 + 4 is false, so the value is 0.
    ASSERT_TRUE(evaluator->evaluateRow(row(r100)));
    EXPECT_EQ(evaluator->renderedText(), "5   >=   2   +   4");
    EXPECT_EQ(value(), "0");
    ASSERT_TRUE(evaluator->evaluateRow(row(a300)));  // totals not filled: the children's sum
    EXPECT_EQ(evaluator->renderedText(), "12   >=   0   +   0");
    ASSERT_TRUE(evaluator->evaluateRow(row(a400)));  // totals filled: the own value
    EXPECT_EQ(evaluator->renderedText(), "20   >=   0   +   0");
    // unitFromGraph is false for this table 1 row formula, in contrast to formula 2 of table 2 in
    // the next test.
    EXPECT_FALSE(evaluator->unitFromGraph());
}

TEST_F(FormulaEvaluatorTest, FormulasWithoutAUnitOrForAnotherDetailingAreNotApplied)
{
    use("formula 1 row table 2 { check G1 > 0; }\n"
        "formula 2 row table 2 { check G2 > 0; }\n"
        "formula 3 cell { check T1.R100.G1{'01'} > 0; }");
    // Neither this row nor G1 has a unit, so formula 1 is not applied. Formula 2 on G2 takes G2's
    // own unit, as unitFromGraph shows.
    const auto noUnit = report->position(kBlock500, kA2, -1, 1);
    start(1, kRegion02);
    EXPECT_FALSE(evaluator->evaluateRow(row(noUnit)));
    start(2, kRegion02);
    EXPECT_TRUE(evaluator->evaluateRow(row(noUnit)));
    EXPECT_TRUE(evaluator->unitFromGraph());
    // Formula 3 names detailing '01' while the context was built with region 02, so it is not
    // applied; the detailing arguments of later start calls are not used.
    start(3, kRegion02);
    EXPECT_FALSE(evaluator->evaluateCell());
}

TEST_F(FormulaEvaluatorTest, CellArgumentsForTheReportsDetailingApply)
{
    use("formula 3 cell { check T1.R100.G1{'01'} > 0; }");
    // Here the first start sets region 01, so the cell formula applies; R100 has no row, so G1
    // reads 0 and 0 > 0 gives 0.
    start(3, kRegion01);
    EXPECT_TRUE(evaluator->evaluateCell());
    EXPECT_EQ(value(), "0");
}

TEST_F(FormulaEvaluatorTest, ArithmeticErrorsPassOnThroughLaterSteps)
{
    use("formula 1 cell { const K = -2; check T1.R100.G1 / T1.R110.G1 > K && T1.R100.G1 * K < 100; }");
    const auto r100 = report->fixed(kRow100);
    // R110 has a row but no cells, so the divisor reads 0.
    report->fixed(kRow110);
    report->cell(r100, 7401, "10", kRubles);
    start(1);
    ASSERT_TRUE(evaluator->evaluateCell());
    EXPECT_EQ(value(), "0");
    // Results are indexed by step: 0 is the division, 1 the > comparison, 2 the product, 3 the <
    // comparison and 4 the &&.
    ASSERT_NE(evaluator->result(0), nullptr);
    EXPECT_EQ(evaluator->result(0)->ErrorMsg, "деление на ноль");
    EXPECT_EQ(evaluator->result(1)->ErrorMsg, "деление на ноль");  // the comparison takes it over
    EXPECT_TRUE(evaluator->result(1)->Value.isZero());
    EXPECT_EQ(evaluator->result(4)->ErrorMsg, "");  // "&&" computes
    const auto steps = evaluator->steps();
    ASSERT_EQ(steps.size(), 2u);
    // A failed comparison shows the message in place of its value and ? as its difference. The
    // second step compares 10 * (-2) = -20 with 100, a difference of -120.
    EXPECT_EQ(steps[0].Value, "деление на ноль   >   (-2)");
    EXPECT_EQ(steps[0].Result, "?");
    EXPECT_FALSE(steps[0].BoolResult);
    EXPECT_EQ(steps[1].Value, "(-20)   <   100");
    EXPECT_EQ(steps[1].Result, "-120");
    EXPECT_TRUE(steps[1].BoolResult);
    // The rendered text keeps the values read, 10 / 0, rather than the results of the steps.
    EXPECT_EQ(evaluator->renderedText(), "10   /   0   >   (-2)   И   10   *   (-2)   <   100");
}

// Sums, differences, products and quotients near the limits of the decimal type, as the
// step-by-step protocol shows them: every operation is computed exactly and rounded to 15
// places, and only a rounded result beyond 64 digit positions is "переполнение".
struct LimitCase {
    // The check of formula 1, a cell formula built from numbers alone.
    const char* check;
    const char* step;        // the comparison step: FormulaExpr / FormulaValue
    const char* difference;  // its Delta
    // The formula's value, 1 when the comparison holds.
    const char* finalValue;
};

// Worked: 0.0000000000000005 rounds half upward to 0.000000000000001, while its negative rounds up
// to 0. 2 divided by 0.000000000000000000000000000000003 has 33 integer digits and 15 places, 48
// positions in all, and fits. The product of two 38-digit numbers needs 76 positions and
// overflows, which the step shows as переполнение with ? and a final 0.
const LimitCase kLimitCases[] = {
    // sums and differences whose exact value needs more than 64 positions
    {"12345678901234567890123456789012345678 + 0.000000000000000000000000001 = "
     "12345678901234567890123456789012345678",
     "12345678901234567890123456789012345678   =   12345678901234567890123456789012345678", "0", "1"},
    {"12345678901234567890123456789012345678 - 0.000000000000000000000000001 < "
     "12345678901234567890123456789012345678",
     "12345678901234567890123456789012345678   <   12345678901234567890123456789012345678", "0", "0"},
    {"0.000000000000000000000000000000000001 - 10000000000000000000000000000000000000 < 0",
     "(-10000000000000000000000000000000000000)   <   0", "-10000000000000000000000000000000000000", "1"},
    {"99999999999999999999999999999999999999 + 1 > 0", "100000000000000000000000000000000000000   >   0",
     "100000000000000000000000000000000000000", "1"},
    {"0.0000000000000005 + 0 > 0", "0.000000000000001   >   0", "0.000000000000001", "1"},
    {"-0.0000000000000005 + 0 < 0", "0   <   0", "0", "0"},
    // a difference of two values that each fit, shown rounded when it does not fit itself
    {"10000000000000000000000000000000000000 > 0.000000000000000000000000000000000001",
     "10000000000000000000000000000000000000   >   0.000000000000000000000000000000000001",
     "10000000000000000000000000000000000000", "1"},
    // products
    {"1234567890.123456789012345678901234567 * 1234567890.123456789012345678901234567 > 0",
     "1524157875323883675.049535156256668   >   0", "1524157875323883675.049535156256668", "1"},
    {"0.000000000000000000000000000000001 * 0.000000000000000000000000000000001 = 0", "0   =   0", "0", "1"},
    {"10000000000000000000000000000000 * 100000000000000000000000000000000 > 0",
     "1000000000000000000000000000000000000000000000000000000000000000   >   0",
     "1000000000000000000000000000000000000000000000000000000000000000", "1"},
    {"100000000000000000000000000000000 * 100000000000000000000000000000000 > 0", "переполнение   >   0", "?", "0"},
    {"-99999999999999999999999999999999999999 * 99999999999999999999999999999999999999 < 0", "переполнение   <   0",
     "?", "0"},
    // quotients
    {"2 / 3 = 0.666666666666667", "0.666666666666667   =   0.666666666666667", "0", "1"},
    {"2 / 0.000000000000000000000000000000003 > 0", "666666666666666666666666666666666.666666666666667   >   0",
     "666666666666666666666666666666666.666666666666667", "1"},
    {"10000000000000000000000000000000000000 / 0.00000000000000000000000001 > 0",
     "1000000000000000000000000000000000000000000000000000000000000000   >   0",
     "1000000000000000000000000000000000000000000000000000000000000000", "1"},
    {"10000000000000000000000000000000000000 / 0.000000000000000000000000001 > 0", "переполнение   >   0", "?", "0"},
    {"0.000000000000000000000000000000001 / 10000000000000000000000000000000000000 = 0", "0   =   0", "0", "1"},
    {"1 / 0 = 0", "деление на ноль   =   0", "?", "0"},
};

TEST_F(FormulaEvaluatorTest, OperationsNearTheLimitsOfTheDecimalType)
{
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(c.check);
        // start builds the context only when none exists. So each case drops the evaluator before
        // the context it refers to, unprepares the index for the new report, and clears plans read
        // from the old template.
        evaluator.reset();
        context.reset();
        index.GraphCellDictUnPrepare();
        plans.clear();
        use(std::string("formula 1 cell { check ") + c.check + "; }");
        start(1);
        ASSERT_TRUE(evaluator->evaluateCell());
        EXPECT_EQ(value(), c.finalValue);
        const auto steps = evaluator->steps();
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].Value, c.step);
        EXPECT_EQ(steps[0].Result, c.difference);
    }
}

// A sum of cells beyond the decimal type fails the steps that use it, with the message
// where the value would be; the evaluation itself goes on.
TEST_F(FormulaEvaluatorTest, ABlockSumBeyondTheTypeShowsTheOverflowInItsSteps)
{
    use("formula 1 graph table 1 { check R200 > 0 || R100 > 0; }");
    const std::string nines(64, '9');
    // Each free row holds 64 nines, so their sum needs 65 digits and overflows; the || step still
    // computes from R100's 1 > 0.
    report->cell(report->free(kFree200, 1), 7401, nines, kRubles);
    report->cell(report->free(kFree200, 2), 7401, nines, kRubles);
    report->cell(report->fixed(kRow100), 7401, "1", kRubles);
    start(1);
    ASSERT_TRUE(evaluator->evaluateGraph(7401));
    EXPECT_EQ(value(), "1");
    const auto steps = evaluator->steps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].Value, "переполнение   >   0");
    EXPECT_EQ(steps[0].Result, "?");
    EXPECT_EQ(steps[1].Value, "1   >   0");
    EXPECT_EQ(evaluator->renderedText(), "переполнение   >   0   ИЛИ   1   >   0");
}

// An argument on a reference block of the second kind (template TYPE_ROW 4) that names a
// position reads that position. Summing the whole block instead, as for a block without
// positions, would compare A.2's 6 with the block's 15 and fail a report that is right.
TEST_F(FormulaEvaluatorTest, APositionOfASecondKindBlockIsThatPositionsCell)
{
    // use takes no change to the template, so the three-argument templateWith builds it, turning
    // the block's TYPE_ROW 3 into 4 in the template text.
    templateDocument = std::make_unique<templates::TemplateDocument>(test::templateWith(
        "formula 1 graph table 1 { check R400['A.2'] = 6; }\nformula 2 cell { check T1.R400['A.2'].G1 = 6; }",
        R"(NAME_DROW="Блок с итогами" TYPE_ROW="3")", R"(NAME_DROW="Блок с итогами" TYPE_ROW="4")"));
    report = std::make_unique<test::TestReport>(*templateDocument);
    report->cell(report->position(kBlock400, kA1, kRubles, 1), 7401, "9", kRubles);
    report->cell(report->position(kBlock400, kA2, kRubles, 2), 7401, "6", kRubles);
    start(1);
    ASSERT_TRUE(evaluator->evaluateGraph(7401));
    // Reads A.2 alone, 6, and not the block's 9 + 6 = 15.
    EXPECT_EQ(evaluator->renderedText(), "6   =   6");
    EXPECT_EQ(value(), "1");
    start(2);
    ASSERT_TRUE(evaluator->evaluateCell());
    EXPECT_EQ(evaluator->renderedText(), "6   =   6");
    EXPECT_EQ(value(), "1");
}

// A stored report row of TYPE_ROW 5 (a reference-block row of the second kind) is read
// under its own type. Looked up as type 3 its key would never equal the index entry (keys
// of different types compare with their report rows), so every such row would read 0.
TEST_F(FormulaEvaluatorTest, ARowOfTheSecondKindReadsItsOwnCells)
{
    use("formula 1 row table 1 { check G1 > 0; }");
    const auto a2 = report->secondKindPosition(kBlock300, kA2, kRubles, 1);
    report->cell(a2, 7401, "7", kRubles);
    start(1);
    ASSERT_TRUE(evaluator->evaluateRow(row(a2)));
    EXPECT_EQ(evaluator->renderedText(), "7   >   0");
    EXPECT_EQ(value(), "1");
}

TEST_F(FormulaEvaluatorTest, AReferenceRowWhosePositionIsNotInTheTemplateStopsTheRun)
{
    use("formula 1 row table 1 { check G1 >= 0; }");
    // TestReport checks only the template row, so a row at position 9999, which the template
    // lacks, is stored all the same.
    const auto lost = report->position(kBlock300, 9999, kRubles, 1);
    start(1);
    // The inner catch checks the message and rethrows, so EXPECT_THROW checks the type as well.
    EXPECT_THROW(
        {
            try {
                evaluator->evaluateRow(row(lost));
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "Не найдена позиция справочника.");
                throw;
            }
        },
        Error);
}

}  // namespace
}  // namespace ovidat::controls
