/*
 * Checks TFormulaList and its detail lists against a small hand-written template of four formulas.
 * The fixture parses the template once per test, opens it in the list, and walks the visible
 * formulas with first() and next(). The detail accessors (expressions, constants, specifications,
 * filters, used objects) are read only after locate() has left the list's cursor on a formula, and
 * they follow that cursor. locate() also replaces the active control levels, so the visible set
 * changes after it is called.
 */
#include <gtest/gtest.h>

#include "controls/FormulaList.h"

namespace ovidat::controls {
namespace {

// Formulas written by hand, one of each shape the projection has to handle.
constexpr const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<TEMPLATE_ROOT><TEMPLATE_GSN/><FORMULA_ROOT><FORMULAS>
  <row ID_FL="11" ORDER_NUM="2" CONTROL_LEVEL="0" FORMULA_TYPE="0" FORMULA_TEXT="Гр.1 = Гр.2" FORMULA_COMMENT="Равенство" PARSED_TEXT="##1=##2">
    <DETAILS>
      <ExpressionList>
        <row ExprNumber="0" Operation="ttEqu">
          <LeftArgItem ArgType="atTemplateObject"><GraphReportItem TableID="5" TableNumber="1" GraphID="51" GraphNumber="1" ItemNumber="1"/></LeftArgItem>
          <RightArgItem ArgType="atTemplateObject"><GraphReportItem TableID="5" TableNumber="1" GraphID="52" GraphNumber="2" ItemNumber="2"/></RightArgItem>
        </row>
      </ExpressionList>
      <FilterList>
        <RowReportItem TableID="5" TableNumber="1" RowID="61" RowNumber="1" HRPositionID="0"/>
        <FilterExpression ExprNumber="0" Operation="ttTree">
          <RowReportItem TableID="5" TableNumber="1" RowID="62" RowNumber="2" HRPositionID="71" HRCode="A"/>
          <FilterExpression ExprNumber="1" Operation="ttTree">
            <RowReportItem TableID="5" TableNumber="1" RowID="62" RowNumber="2" HRPositionID="72" HRCode="A.1"/>
          </FilterExpression>
        </FilterExpression>
        <FilterExpression ExprNumber="2" Operation="ttNot">
          <RowReportItem TableID="5" TableNumber="1" RowID="62" RowNumber="2" HRPositionID="73" HRCode="A.2"/>
        </FilterExpression>
        <GraphReportItem TableID="5" TableNumber="1" GraphID="52" GraphNumber="2"/>
      </FilterList>
      <UsedInFomulaObjectList>
        <GraphReportItem TableID="5" TableNumber="1" GraphID="51" GraphNumber="1" ItemNumber="1"/>
        <GraphReportItem TableID="5" TableNumber="1" GraphID="52" GraphNumber="2" ItemNumber="2"/>
      </UsedInFomulaObjectList>
    </DETAILS>
  </row>
  <row ID_FL="12" ORDER_NUM="1" CONTROL_LEVEL="2" FORMULA_TYPE="2" FORMULA_TEXT="x" PARSED_TEXT="##1&gt;##C2">
    <DETAILS>
      <ExpressionList>
        <row ExprNumber="0" Operation="ttGreater">
          <LeftArgItem ArgType="atTemplateObject"><GraphCellReportItem TableID="5" TableNumber="1" RowID="61" RowNumber="1" GraphID="51" GraphNumber="1" HRPositionID="0" UOMPositionID="9" UOMCode="168" DTPositionID="81" DTCode="01" ItemNumber="1"/></LeftArgItem>
          <RightArgItem ArgType="atConst" NumberArgValue="-1.50"/>
        </row>
        <row ExprNumber="1" Operation="ttSomething">
          <LeftArgItem ArgType="atWhatever"/>
          <RightArgItem ArgType="atWhatever"/>
        </row>
        <row ExprNumber="2" Operation="ttAnd">
          <LeftArgItem ArgType="atBoolean" ResultCalculatedInExpr="0"/>
        </row>
      </ExpressionList>
      <ConstantList><row ID_VARLST="3" NAME_VARLST="K" VALUE_VARLST="-1.50" ItemNumber="2"/></ConstantList>
      <SpecificationList><ReferenceItem ItemNumber="1" HRPositionID="81" HRCode="01"/></SpecificationList>
      <UsedInFomulaObjectList>
        <GraphCellReportItem TableID="5" TableNumber="1" RowID="61" RowNumber="1" GraphID="51" GraphNumber="1" HRPositionID="0" UOMPositionID="9" UOMCode="168" ItemNumber="1"/>
        <RowReportItem TableID="5" TableNumber="1" RowID="62" RowNumber="2" GraphID="51" HRPositionID="71" ItemNumber="3"/>
      </UsedInFomulaObjectList>
    </DETAILS>
  </row>
  <row ID_FL="13" ORDER_NUM="3" CONTROL_LEVEL="5" FORMULA_TYPE="1" FORMULA_TEXT="y" PARSED_TEXT=""/>
  <row ID_FL="14" ORDER_NUM="4" CONTROL_LEVEL="2" FORMULA_TYPE="1" FORMULA_TEXT="z" PARSED_TEXT=""/>
</FORMULAS></FORMULA_ROOT></TEMPLATE_ROOT>)";

// Each test gets a fresh document and list, so level changes and cursor moves in one test do not
// carry into another.
class FormulaListTest : public ::testing::Test {
protected:
    templates::TemplateDocument document = templates::TemplateDocument::parse(kTemplate);
    // Built with true; the levels-only test below uses false on its own list.
    TFormulaList list{true};

    // Opening the document here means every test starts with only the default level filter
    // applied.
    void SetUp() override { list.OpenDataPacket(document); }

    // Activates levels 0, 2 and 5 so all four formulas are visible, then stops the walk with the
    // cursor on the wanted formula; the detail lists then describe that formula.
    void locate(std::int64_t idFl)
    {
        SetLevels({0, 2, 5});
        for (bool more = list.first(); more; more = list.next())
            if (list.IdFL() == idFl) return;
        // FAIL() only returns from this helper, so the calling test keeps running after a formula
        // that is not found.
        FAIL() << "formula " << idFl << " not visible";
    }
    void SetLevels(const TControlLevelList& levels) { list.SetActiveControlLevelList(levels); }

    // Collects the identifiers in the list's visiting order, which the tests compare against
    // ORDER_NUM order.
    std::vector<std::int64_t> visibleFormulas()
    {
        std::vector<std::int64_t> ids;
        for (bool more = list.first(); more; more = list.next()) ids.push_back(list.IdFL());
        return ids;
    }
};

// Before any levels are set, only level 0 formulas (here formula 11) pass the filter.
TEST_F(FormulaListTest, OnlyMandatoryFormulasAreVisibleUntilLevelsAreActivated)
{
    EXPECT_EQ(visibleFormulas(), std::vector<std::int64_t>({11}));
    // The filter text keeps a trailing space after the level 0 term; the comparison below depends
    // on that exact spacing.
    EXPECT_EQ(list.filterText(), "(CONTROL_LEVEL = 0) ");
    EXPECT_FALSE(list.IsActiveControlLevel(2));

    // Level 3 is left out of the filter text because no formula uses it, yet the next checks show
    // it still counts as active.
    SetLevels({5, 3, 2});  // 3 is used by no formula
    EXPECT_EQ(list.filterText(), "(CONTROL_LEVEL = 0)  OR (CONTROL_LEVEL = 5) OR (CONTROL_LEVEL = 2)");
    // Formula 12 has ORDER_NUM 1, 11 has 2, 13 has 3 and 14 has 4, which gives this sequence
    // regardless of document order.
    EXPECT_EQ(visibleFormulas(), std::vector<std::int64_t>({12, 11, 13, 14}));  // ORDER_NUM order
    EXPECT_TRUE(list.IsActiveControlLevel(3));

    // FillControlLevelList keeps what the list already holds (7) and adds each non-zero level used
    // by a formula once: levels 0, 2, 5, 2 yield 2 and 5.
    TControlLevelList levels{7};
    list.FillControlLevelList(levels);
    EXPECT_EQ(levels, TControlLevelList({7, 2, 5}));
}

// A template whose only formula is at level 0 offers no levels to choose from.
TEST_F(FormulaListTest, TemplatesWithMandatoryFormulasOnlyHaveNoRecommendedLevels)
{
    const auto only = templates::TemplateDocument::parse(
        R"(<TEMPLATE_ROOT><FORMULA_ROOT><FORMULAS><row ID_FL="1" ORDER_NUM="1" CONTROL_LEVEL="0" FORMULA_TYPE="2"/>)"
        R"(</FORMULAS></FORMULA_ROOT></TEMPLATE_ROOT>)");
    // Constructed with false; the test expects this list to expose no used-object list.
    TFormulaList levelsOnly(false);
    levelsOnly.OpenDataPacket(only);
    TControlLevelList levels;
    levelsOnly.FillControlLevelList(levels);
    EXPECT_TRUE(levels.empty());
    EXPECT_EQ(levelsOnly.FormulaObject(), nullptr);
}

// Formula 12 holds a cell against a constant, an unrecognised operation, and a step whose right
// side is absent.
TEST_F(FormulaListTest, ArgumentsCarryTheirItemsAndEmptySidesAreKindZeroOrMinusOne)
{
    locate(12);
    // FORMULA_TYPE 2 in the template maps to ftCell.
    EXPECT_EQ(list.FORMULA_TYPE(), ftCell);
    TExpessionList& steps = *list.ExpessionList();
    ASSERT_EQ(steps.recordCount(), 3u);

    ASSERT_TRUE(steps.first());
    EXPECT_EQ(steps.Operation(), opGreater);
    // Every field comes from the GraphCellReportItem attributes; OrderNum is its ItemNumber.
    const TFormulaArgumentRecord cell = steps.FormulaArgument().GetLeftArgument();
    EXPECT_EQ(cell.ArgumentType, atTemplateObject);
    EXPECT_EQ(cell.ObjectType, otGraphCell);
    EXPECT_EQ(cell.IdDTable, 5);
    EXPECT_EQ(cell.IdDRow, 61);
    EXPECT_EQ(cell.IdDGP, 51);
    EXPECT_EQ(cell.IdRef, -1);  // 0 means none
    EXPECT_EQ(cell.IdUOM, 9);
    EXPECT_EQ(cell.CodeUOM, "168");
    EXPECT_EQ(cell.IdDet, 81);
    EXPECT_EQ(cell.CodeDet, "01");
    EXPECT_EQ(cell.OrderNum, 1);
    // The constant is given as "-1.50" and compares equal to -1.5 as a decimal; its object fields
    // stay at -1.
    const TFormulaArgumentRecord constant = steps.FormulaArgument().GetRightArgument();
    EXPECT_EQ(constant.ArgumentType, atConst);
    EXPECT_EQ(constant.ArgumentValue, common::Decimal::fromText("-1.5"));
    EXPECT_EQ(constant.ObjectType, otNone);
    EXPECT_EQ(constant.IdDTable, -1);
    EXPECT_EQ(constant.OrderNum, -1);

    ASSERT_TRUE(steps.next());
    // An unknown operation name becomes opUnknown rather than an error.
    EXPECT_EQ(steps.Operation(), opUnknown);
    // Both sides carry the same unknown ArgType, but the left reads back as -1 and the right as
    // atUndefined, with a zero value and -1 identifiers.
    EXPECT_EQ(steps.FormulaArgument().GetLeftArgument().ArgumentType, -1);
    const TFormulaArgumentRecord right = steps.FormulaArgument().GetRightArgument();
    EXPECT_EQ(right.ArgumentType, atUndefined);
    EXPECT_TRUE(right.ArgumentValue.isZero());
    EXPECT_EQ(right.IdDRow, -1);

    ASSERT_TRUE(steps.next());
    // ResultCalculatedInExpr names the earlier step whose result this boolean argument uses.
    EXPECT_EQ(steps.FormulaArgument().GetLeftArgument().ResultInExpr, 0);
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the
    // ArgumentMissingError type.
    EXPECT_THROW(
        {
            try {
                steps.FormulaArgument().GetRightArgument();
            } catch (const ArgumentMissingError& e) {
                EXPECT_STREQ(e.what(), "Не найден один из аргументов выражения!");
                throw;
            }
        },
        ArgumentMissingError);
}

// Constants, specifications, filters and used objects are all read for the formula under the
// cursor.
TEST_F(FormulaListTest, DetailsFollowTheCurrentFormula)
{
    locate(12);
    TFormulaConstantList& constants = *list.FormulaConstantList();
    ASSERT_EQ(constants.recordCount(), 1u);
    EXPECT_EQ(constants.NameVarLst(), "K");
    // The value keeps its original text "-1.50" here, unlike the decimal argument above.
    EXPECT_EQ(constants.ValueVarLst(), "-1.50");
    EXPECT_EQ(constants.OrderNum(), 2);
    // The SpecificationList's ReferenceItem with HRPositionID 81 is the one detailing record.
    ASSERT_EQ(list.FormulaDetailing()->recordCount(), 1u);
    EXPECT_EQ(list.FormulaDetailing()->IdRef(), 81);
    // Formula 12 has no FilterList, so its filter list is empty.
    EXPECT_EQ(list.FormulaFilter()->recordCount(), 0u);

    TFormulaObject& objects = *list.FormulaObject();
    ASSERT_EQ(objects.recordCount(), 2u);
    EXPECT_EQ(objects.IdDTable(), 5);
    // Matches the first used object: table 5, graph 51, row 61, no position, unit 9, item number
    // 1.
    EXPECT_EQ(objects.GetArgumentOrder(5, 51, 61, -1, 9, 1), 1);
    EXPECT_EQ(objects.GetArgumentOrder(5, 51, 61, -1, 9, 2), -1);  // another order number
    EXPECT_EQ(objects.GetArgumentOrder(5, 51, 61, 0, 9, 1), 1);    // no position either way
    // Matches the row item of row 62, position 71, item number 3, even though that item also
    // carries GraphID 51.
    EXPECT_EQ(objects.GetArgumentOrder(62, 71, -1, 3), 3);         // a row: graph and unit ignored
    // The graph-only lookup skips the row item despite its GraphID attribute.
    EXPECT_EQ(objects.GetArgumentOrder(51, 3), -1);                // a row item has no graph
    // Moving the cursor to formula 11 switches the used-object list to that formula's two graph
    // items.
    locate(11);
    EXPECT_EQ(list.FormulaObject()->GetArgumentOrder(52, 2), 2);
    // Item 1 of formula 11 is graph 51 with no row, so a row lookup for row 61 finds nothing.
    EXPECT_EQ(list.FormulaObject()->GetArgumentOrder(61, -1, -1, 1), -1);  // a graph item has no row
}

// Formula 11's filter mixes a graph item, a plain row item, nested tree branches and a negated
// position.
TEST_F(FormulaListTest, FilterRecordsCarryTheirOperationInIndexOrder)
{
    locate(11);
    TFormulaFilter& filters = *list.FormulaFilter();
    // A defaulted operator== lets the whole sequence be compared in one expectation.
    struct Seen {
        std::int64_t row, graph, ref;
        std::int32_t exprNumber, operation;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (bool more = filters.first(); more; more = filters.next())
        seen.push_back({filters.IdDRow(), filters.IdDGP(), filters.IdRef(), filters.ExprNumber(), filters.Operation()});
    // The graph item appears last in the XML but is visited first; a row outside any
    // FilterExpression has no expression number, and a zero HRPositionID reads back as -1.
    const std::vector<Seen> expected = {
        {-1, 52, -1, -1, -1},  // graph item
        {61, -1, -1, -1, 0},   // row directly in the list
        {62, -1, 71, 0, 1},    // branch
        {62, -1, 72, 1, 3},    // nested: an excluded branch
        {62, -1, 73, 2, 2},    // excluded position
    };
    // Operation codes seen here: 0 for a plain row, 1 for a branch, 3 for a branch nested in a
    // branch, 2 for a negated position, and -1 for a graph item.
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace ovidat::controls
