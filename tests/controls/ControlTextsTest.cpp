/*
 * Checks how control texts are rendered for display. RenderParsedText replaces ##n and ##Cn
 * markers with values from a TDisplayMap, puts three blanks around each sign, and writes && and ||
 * as И and ИЛИ. valueText and documentValueText put negative numbers in parentheses.
 */
#include <gtest/gtest.h>

#include "controls/ControlTexts.h"
#include "controls/DisplayMap.h"

namespace ovidat::controls {
namespace {

using common::Decimal;

struct RenderCase {
    const char* parsedText;
    const char* expected;
};

// Names each parameterised case by its parsed text in gtest output.
void PrintTo(const RenderCase& c, std::ostream* out)
{
    *out << c.parsedText;
}

class RenderParsedTextTest : public ::testing::TestWithParam<RenderCase> {
protected:
    static TDisplayMap map()
    {
        TDisplayMap m;
        m.setValue(1, Decimal::fromText("10.50"));
        m.setValue(2, Decimal::fromText("-3"));
        m.setValue(12, Decimal::fromInt(7));
        m.setText(3, documentValueText("-1.250"));
        return m;
    }
};

TEST_P(RenderParsedTextTest, PutsValuesInAndSpacesTheSigns)
{
    EXPECT_EQ(RenderParsedText(GetParam().parsedText, map()), GetParam().expected);
}

const RenderCase kRenderCases[] = {
    {"##1=##2+##12", "10.5   =   (-3)   +   7"},
    {"Контроль 5: Гр.1 = Гр.2 :##1>=##C3", "10.5   >=   (-1.250)"},
    {"##1<=##2", "10.5   <=   (-3)"},
    {"##1<>##2", "10.5   <>   (-3)"},
    {"##1>0=>##2<0", "10.5   >   0   =>   (-3)   <   0"},
    {"##1>0&&##2<0||##12~1", "10.5   >   0   И   (-3)   <   0   ИЛИ   7   ~   1"},
    {"##1=-5", "10.5   =   (-5)"},
    {"-5.25*##1", "(-5.25)   *   10.5"},
    {"##1*-##2", "10.5   *      -   (-3)"},  // a unary minus is spaced like any sign
    {"##1-2=##12", "10.5   -   2   =   7"},
    {"!(##1>##2)", "!(10.5   >   (-3))"},
    {"##1@2=##1", "10.5   @   2   =   10.5"},
    {"##1/##99=1", "10.5   /   ??99   =   1"},
    {"  ##12  ", "7"},
};

INSTANTIATE_TEST_SUITE_P(Texts, RenderParsedTextTest, ::testing::ValuesIn(kRenderCases));

TEST(ControlTexts, NegativeValuesGoInParentheses)
{
    // -0.50 loses its trailing zero before the parentheses are added, and 0.000 prints as 0.
    EXPECT_EQ(valueText(Decimal::fromText("-0.50")), "(-0.5)");
    EXPECT_EQ(valueText(Decimal::fromText("0.000")), "0");
    EXPECT_EQ(documentValueText("-1.50"), "(-1.50)");  // as the document has it
    EXPECT_EQ(documentValueText("1.50"), "1.50");
    EXPECT_EQ(replaceLogicalSigns("a && b || c"), "a И b ИЛИ c");
}

}  // namespace
}  // namespace ovidat::controls
