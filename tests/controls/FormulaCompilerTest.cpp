/*
 * Checks FormulaCompiler, which compiles formula source into the FORMULA_ROOT XML of the sample
 * template, resolving table, row, graph, position and unit numbers through the template it was
 * built over. One test reads the XML of a compiled formula by XPath, another reads compiled
 * formulas back through TFormulaList, and another compiles onto a template that already has
 * formulas. The error cases expect FormulaSyntaxError with an exact message whose line and
 * position count from 1, and a depth test expects over-nested texts to be refused.
 */
#include <gtest/gtest.h>

#include "ControlSamples.h"
#include "common/XPath.h"
#include "controls/FormulaCompiler.h"
#include "controls/FormulaList.h"

namespace ovidat::controls {
namespace {

using common::XPath;

class FormulaCompilerTest : public ::testing::Test {
protected:
    // Declared before compiler, so it is constructed first and exists when compiler is built from
    // it.
    templates::TemplateDocument bare = test::sampleTemplate();
    FormulaCompiler compiler{bare};

    std::string compiled(const std::string& source) { return compiler.compile(source).toString(); }
};

TEST_F(FormulaCompilerTest, WritesStepsArgumentsObjectsAndParsedText)
{
    // The source spans lines and has a comment. The extra blanks in check are collapsed in
    // FORMULA_TEXT, while PARSED_TEXT numbers the graphs as items, G1 becoming ##2 and G5 ##5, and
    // the constant K as ##C1.
    const common::XmlDocument root = compiler.compile(
        "// rows of table 1\n"
        "formula 41 order 7 level 2 row table 1 {\n"
        "    comment \"Сумма граф\";\n"
        "    const K = -1.5;\n"
        "    filter R100, tree R300['A'], not tree R300['A.1'], not R300['A.2'];\n"
        "    check G1   >= (G2 + G3) * K && !(G5 < 0);\n"
        "}\n");
    const std::string f = "/FORMULA_ROOT/FORMULAS/row";
    const auto text = [&](const std::string& path) { return XPath::stringValue(root, f + path); };
    EXPECT_EQ(text("/@ID_FL"), "41");
    EXPECT_EQ(text("/@ORDER_NUM"), "7");
    EXPECT_EQ(text("/@CONTROL_LEVEL"), "2");
    EXPECT_EQ(text("/@FORMULA_TYPE"), "0");
    EXPECT_EQ(text("/@FORMULA_TEXT"), "G1 >= (G2 + G3) * K && !(G5 < 0)");
    EXPECT_EQ(text("/@FORMULA_COMMENT"), "Сумма граф");
    EXPECT_EQ(text("/@PARSED_TEXT"), "##2>=(##3+##4)*##C1&&!(##5<0)");

    // There are six steps in evaluation order: G2 + G3, times K, G1 >=, G5 < 0, the ! as a test of
    // that result against 0, and the final &&. An argument computed by an earlier step names it by
    // 0-based index in ResultCalculatedInExpr: step 2 takes step 0's sum, and step 6 takes step
    // 4's negation.
    const std::string steps = f + "/DETAILS/ExpressionList/row";
    EXPECT_EQ(XPath::select(root, steps).size(), 6u);
    EXPECT_EQ(XPath::stringValue(root, steps + "[1]/@Operation"), "ttPlus");
    EXPECT_EQ(XPath::stringValue(root, steps + "[2]/@Operation"), "ttMul");
    EXPECT_EQ(XPath::stringValue(root, steps + "[2]/LeftArgItem/@ArgType"), "atCalculatedNumber");
    EXPECT_EQ(XPath::stringValue(root, steps + "[2]/LeftArgItem/@ResultCalculatedInExpr"), "0");
    EXPECT_EQ(XPath::stringValue(root, steps + "[2]/RightArgItem/@ArgType"), "atConst");
    EXPECT_EQ(XPath::stringValue(root, steps + "[2]/RightArgItem/@NumberArgValue"), "-1.5");
    EXPECT_EQ(XPath::stringValue(root, steps + "[3]/@Operation"), "ttEquGreater");
    // G1 of table 1 resolves to graph 7401, and G5 below to 7406.
    EXPECT_EQ(XPath::stringValue(root, steps + "[3]/LeftArgItem/GraphReportItem/@GraphID"), "7401");
    EXPECT_EQ(XPath::stringValue(root, steps + "[4]/@Operation"), "ttLess");
    EXPECT_EQ(XPath::stringValue(root, steps + "[5]/@Operation"), "ttEqu");  // "!" checks "= 0"
    EXPECT_EQ(XPath::stringValue(root, steps + "[5]/LeftArgItem/@ArgType"), "atBoolean");
    EXPECT_EQ(XPath::stringValue(root, steps + "[6]/@Operation"), "ttAnd");
    EXPECT_EQ(XPath::stringValue(root, steps + "[6]/RightArgItem/@ResultCalculatedInExpr"), "4");

    const std::string objects = f + "/DETAILS/UsedInFomulaObjectList/GraphReportItem";
    // There is one entry per graph used (G1, G2, G3 and G5); the constant sits in its own list.
    EXPECT_EQ(XPath::select(root, objects).size(), 4u);
    EXPECT_EQ(XPath::stringValue(root, objects + "[4]/@GraphID"), "7406");
    EXPECT_EQ(XPath::stringValue(root, objects + "[4]/@GraphNumber"), "5");
    EXPECT_EQ(XPath::stringValue(root, objects + "[4]/@ItemNumber"), "5");
    EXPECT_EQ(XPath::stringValue(root, f + "/DETAILS/ConstantList/row/@ItemNumber"), "1");

    // R100 is stored as a row item, and tree R300['A'] keeps the position's id. not tree
    // R300['A.1'] becomes a ttNot around a ttTree, and positions written by code keep that code in
    // HRCode.
    const std::string filters = f + "/DETAILS/FilterList";
    EXPECT_EQ(XPath::stringValue(root, filters + "/RowReportItem/@RowID"), "7501");
    EXPECT_EQ(XPath::stringValue(root, filters + "/FilterExpression[1]/@Operation"), "ttTree");
    EXPECT_EQ(XPath::stringValue(root, filters + "/FilterExpression[1]/RowReportItem/@HRPositionID"), "7101");
    EXPECT_EQ(XPath::stringValue(root, filters + "/FilterExpression[2]/@Operation"), "ttNot");
    EXPECT_EQ(XPath::stringValue(root, filters + "/FilterExpression[2]/FilterExpression/@Operation"), "ttTree");
    EXPECT_EQ(XPath::stringValue(root, filters + "/FilterExpression[2]/FilterExpression/RowReportItem/@HRCode"), "A.1");
    EXPECT_EQ(XPath::stringValue(root, filters + "/FilterExpression[3]/RowReportItem/@HRCode"), "A.2");
}

TEST_F(FormulaCompilerTest, CompiledFormulasReadBackThroughTheDatasets)
{
    // Formula 1 selects position A.1.1 with unit '168' in block 500 of table 2. Formula 2 reads
    // one cell of table 2 and one of table 1 at position B and detailing '02'.
    const auto templateDocument = test::templateWith(
        "formula 1 graph table 2 { filter G2; check R500['A.1.1', '168'] = R510; }\n"
        "formula 2 cell { detailing '01'; check round(T2.R510.G1 / 3, 2) <> T1.R300['B'].G5{'02'}; }");
    TFormulaList list(true);
    list.OpenDataPacket(templateDocument);
    ASSERT_TRUE(list.first());
    EXPECT_EQ(list.FORMULA_TYPE(), ftGraph);
    EXPECT_EQ(list.FormulaObject()->recordCount(), 2u);
    // The key of the R500 argument is block 7511, position 7104 (A.1.1), unit 73 and order 1, so
    // '168' resolved to the tonnes unit.
    EXPECT_EQ(list.FormulaObject()->GetArgumentOrder(7511, 7104, 73, 1), 1);
    EXPECT_EQ(list.FormulaFilter()->IdDGP(), 7412);
    ASSERT_TRUE(list.next());
    // round(x, 2) is written as x@2, and both cells become items ##1 and ##2; detailing '01'
    // resolves to region 7901.
    EXPECT_EQ(list.PARSED_TEXT(), "(##1/3)@2<>##2");
    EXPECT_EQ(list.FormulaDetailing()->IdRef(), 7901);
    TExpessionList& steps = *list.ExpessionList();
    ASSERT_EQ(steps.recordCount(), 3u);
    // The step list opens on its first record, the division. One next reaches round, and a second
    // reaches the <> comparison whose right argument is the table 1 cell.
    steps.next();
    EXPECT_EQ(steps.Operation(), opRound);
    steps.next();
    const TFormulaArgumentRecord cell = steps.FormulaArgument().GetRightArgument();
    EXPECT_EQ(cell.ObjectType, otGraphCell);
    EXPECT_EQ(cell.IdDTable, 7301);
    EXPECT_EQ(cell.IdDRow, 7504);
    EXPECT_EQ(cell.IdRef, 7106);
    EXPECT_EQ(cell.IdDGP, 7406);
    EXPECT_EQ(cell.IdDet, 7902);
    // Looked up by table, graph, block, position, -1 and the argument's OrderNum, the cell is the
    // formula's second object.
    EXPECT_EQ(list.FormulaObject()->GetArgumentOrder(7301, 7406, 7504, 7106, -1, cell.OrderNum), 2);
}

TEST_F(FormulaCompilerTest, ReplacesTheFormulasOfTheTemplate)
{
    const auto once = test::templateWith("formula 1 cell { check T1.R100.G1 > 0; }");
    const FormulaCompiler again(once);
    const common::XmlDocument twice =
        FormulaCompiler::withFormulas(once, again.compile("formula 2 cell { check T1.R100.G1 > 1; }"));
    // Compiling formula 2 with a compiler built over a template that already holds formula 1 must
    // leave a single FORMULA_ROOT holding only formula 2, with the rest of the template, such as
    // TEMPLATE_GSN, unchanged in count.
    EXPECT_EQ(XPath::select(twice, "/TEMPLATE_ROOT/FORMULA_ROOT").size(), 1u);
    EXPECT_EQ(XPath::stringValue(twice, "/TEMPLATE_ROOT/FORMULA_ROOT/FORMULAS/row/@ID_FL"), "2");
    EXPECT_EQ(XPath::select(twice, "/TEMPLATE_ROOT/TEMPLATE_GSN").size(), 1u);
}

struct ErrorCase {
    const char* source;
    const char* message;
};

// Names each error case by its source.
void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << c.source;
}

class FormulaCompilerErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FormulaCompilerErrorTest, NamesTheFaultAndItsPlace)
{
    const auto bare = test::sampleTemplate();
    const FormulaCompiler compiler(bare);
    try {
        // Any source that compiles fails the case. Only FormulaSyntaxError is caught, so any other
        // exception also fails it.
        compiler.compile(GetParam().source);
        FAIL() << "compiled";
    } catch (const formula::FormulaSyntaxError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// Positions count from 1 and point at the token the compiler was on. In the first case, table 9
// stands at 21 but the fault is reported at 31, the G1 that needs the table; a missing table is
// reported at the { at 15, and a missing check at 1. Level, order and table numbers are checked
// against the 32-bit signed range, and numbers inside G and R names against 2147483647.
const ErrorCase kErrorCases[] = {
    {"formula 1 row table 9 { check G1 > 0; }", "строка 1, позиция 31: в макете нет таблицы 9"},
    {"formula 1 row table 1 {\n  check G9 > 0; }", "строка 2, позиция 9: в таблице 1 нет графы 9"},
    {"formula 1 graph table 1 { check R999 > 0; }", "строка 1, позиция 33: в таблице 1 нет строки 999"},
    {"formula 1 graph table 1 { check R300['Z'] > 0; }", "строка 1, позиция 33: в справочнике нет позиции 'Z'"},
    {"formula 1 graph table 2 { check R500['A', '999'] > 0; }",
     "строка 1, позиция 33: в макете нет единицы измерения 999"},
    {"formula 1 row table 1 { check R100 > 0; }",
     "строка 1, позиция 31: в формуле этого вида объект записывается как G<графа>"},
    {"formula 1 cell { check G1 > 0; }", "строка 1, позиция 24: у объекта формулы ячеек должна быть указана таблица"},
    {"formula 1 row table 1 { check G1 > ; }",
     "строка 1, позиция 36: ожидается число, константа, объект макета или \"(\""},
    {"formula 1 row table 1 { check G1; }", "строка 1, позиция 31: условие check должно содержать операцию"},
    {"formula 1 row table 1 { }", "строка 1, позиция 1: у формулы нет условия check"},
    {"formula 1 row { check G1 > 0; }",
     "строка 1, позиция 15: у формулы строк или граф должна быть указана таблица (table)"},
    {"formula 1 row table 1 { check G1 > X; }", "строка 1, позиция 36: неизвестная константа X"},
    {"formula 1 row table 1 { check G1 > 1.2.3; }", "строка 1, позиция 36: \"1.2.3\" не число"},
    {"formula 1 row table 1 { filter tree R100; check G1 > 0; }",
     "строка 1, позиция 37: ветвь (tree) задается позицией справочника"},
    {"formula 1 graph table 1 { filter R100; check R100 > 0; }",
     "строка 1, позиция 34: фильтр формулы граф перечисляет графы G<графа>"},
    {"formula 1 row table 1 { check G1 > 'x; }", "строка 1, позиция 36: незакрытая строка"},
    {"formula 1 row table 1 { check G1 # 0; }", "строка 1, позиция 34: недопустимый символ '#'"},
    {"formula 1 level 4294967296 row table 1 { check G1 > 0; }",
     "строка 1, позиция 17: уровень контроля вне допустимого диапазона (от -2147483648 до 2147483647)"},
    {"formula 1 order -2147483649 row table 1 { check G1 > 0; }",
     "строка 1, позиция 17: порядковый номер вне допустимого диапазона (от -2147483648 до 2147483647)"},
    {"formula 1 row table 4294967297 { check G1 > 0; }",
     "строка 1, позиция 21: номер таблицы вне допустимого диапазона (от -2147483648 до 2147483647)"},
    {"formula 1 row table 1 { check G4294967297 > 0; }",
     "строка 1, позиция 31: номер в \"G4294967297\" вне допустимого диапазона (до 2147483647)"},
    {"formula 1 graph table 1 { check T1.R99999999999.G1 > 0; }",
     "строка 1, позиция 36: номер в \"R99999999999\" вне допустимого диапазона (до 2147483647)"},
};

INSTANTIATE_TEST_SUITE_P(Faults, FormulaCompilerErrorTest, ::testing::ValuesIn(kErrorCases));

TEST(FormulaCompilerDepth, DeeplyNestedTextsAreRefused)
{
    const auto bare = test::sampleTemplate();
    const FormulaCompiler compiler(bare);
    const std::string nested = std::string(5000, '(') + "G1" + std::string(5000, ')');
    // Both 5000 nested parentheses and a flat sum of 6001 terms are refused with
    // FormulaSyntaxError, so the length of a chain counts as well as nesting, while 50 levels
    // compile.
    EXPECT_THROW(compiler.compile("formula 1 row table 1 { check " + nested + " > 0; }"), formula::FormulaSyntaxError);
    std::string sum = "G1";
    for (int i = 0; i < 6000; ++i) sum += " + G1";
    EXPECT_THROW(compiler.compile("formula 1 row table 1 { check " + sum + " > 0; }"), formula::FormulaSyntaxError);
    const std::string fine = std::string(50, '(') + "G1" + std::string(50, ')');
    EXPECT_NO_THROW(compiler.compile("formula 1 row table 1 { check " + fine + " > 0; }"));
}

}  // namespace
}  // namespace ovidat::controls
