/*
 * Checks the number-format helpers against fixed tables of inputs. MatchesEditMask decides whether
 * partly typed text fits a format of integer digits, optional decimals and an optional leading
 * sign rule. FormatRefusal explains why a text is refused. ParseNumberFormat splits a format into
 * its parts. NormalizeCellValue makes stored text canonical, and DisplayCellValue renders it with
 * rounding and digit grouping.
 */
#include <gtest/gtest.h>

#include "reports/input/NumberFormat.h"

namespace ovidat::reports {
namespace {

// One table row: a format, the text typed so far, and whether the mask must let it through.
struct MaskCase {
    const char* format;
    const char* text;
    bool accepted;
};

TEST(NumberFormat, MasksAcceptWhatTheFormatAllows)
{
    // Worked examples: "9.4" takes up to nine integer digits, so "123456789" passes and
    // "1234567890" does not. A trailing point as in "12." passes as an unfinished entry, while
    // ".5" and a comma are refused. A "+" format refuses a minus and a "-" format refuses a
    // positive number, yet an empty cell passes under any format.
    const MaskCase cases[] = {
        {"9.4", "", true},        {"9.4", "-", true},         {"9.4", "123456789", true}, {"9.4", "1234567890", false},
        {"9.4", "12.1234", true}, {"9.4", "12.12345", false}, {"9.4", "12.", true},       {"9.4", ".5", false},
        {"9.4", "1,5", false},    {"+12.1", "-1", false},     {"+12.1", "1.5", true},     {"-12.1", "5", false},
        {"-12.1", "-5.5", true},  {"0.3", "0.125", true},     {"0.3", "1.1", false},      {"5", "12345", true},
        {"5", "1.5", false},      {"0", "0", true},           {"0", "1", false},          {"", "1", false},
        {"abc", "0", true},       {"abc.2", "0.25", true},    {"abc.2", "1", false},
        // An emptied cell is stored as zero, whatever the format.
        {"5", "", true},          {"+12", "", true},          {"-6", "", true},           {"-12.1", "", true},
        {"+12", "123", true},     {"-6", "-5", true},         {"-6", "5", false},         {"+12", "-", false},
    };
    // The format and text are streamed into the failure message so the failing row of the table
    // can be told apart.
    for (const auto& c : cases) EXPECT_EQ(MatchesEditMask(c.format, c.text), c.accepted) << c.format << " / " << c.text;
}

// Why a typed text is refused: the reason names the rule of the format it breaks.
TEST(NumberFormat, RefusalsNameTheBrokenRule)
{
    // An accepted text yields an empty reason, including an empty text under a sign-restricted
    // format.
    const std::pair<const char*, const char*> ok[] = {{"12.1", "2.5"}, {"+12", ""}, {"9", "123"}, {"-12.1", "-7.2"}};
    for (const auto& [format, text] : ok) EXPECT_EQ(FormatRefusal(format, text), "") << format << " / " << text;
    struct Case {
        const char* format;
        const char* text;
        std::string reason;
    };
    // Digit-count reasons spell out the limit taken from the format: "12.1" with "1.25" names 1
    // decimal, and with thirteen integer digits it names 12.
    const Case refused[] = {
        {"+12", "123.5", kMustBeInteger},
        {"12.1", "1.25", "Дробная часть числа не должна превышать 1 знаков."},
        {"12.1", "1234567890123", "Целая часть числа не должна превышать 12 знаков."},
        {"-12.1", "5", kMustBeNegative},
        {"+12.1", "-5", kMustBeNonNegative},
        {"12.1", "2ю5", kNotANumber},
        {"12.1", "1.2.3", kNotANumber},
    };
    for (const auto& c : refused) EXPECT_EQ(FormatRefusal(c.format, c.text), c.reason) << c.format << " / " << c.text;
    // A comma decimal separator is turned into a point.
    EXPECT_EQ(DecimalPointText("2,5"), "2.5");
}

TEST(NumberFormat, FormatsAreReadIntoDigitsDecimalsAndSign)
{
    EXPECT_EQ(ParseNumberFormat("9.4").IntegerDigits, 9);
    EXPECT_EQ(ParseNumberFormat("9.4").Decimals, 4);
    EXPECT_EQ(ParseNumberFormat("+12").Sign, TSignRule::NonNegative);
    EXPECT_EQ(ParseNumberFormat("-6.2").Sign, TSignRule::Negative);
    // A non-digit integer part reads as zero integer digits but keeps the decimals after the
    // point.
    EXPECT_EQ(ParseNumberFormat("x.3").IntegerDigits, 0);
    EXPECT_EQ(ParseNumberFormat("x.3").Decimals, 3);
    // An empty format is flagged as Empty rather than read as zero digits.
    EXPECT_TRUE(ParseNumberFormat("").Empty);
}

TEST(NumberFormat, LeftValuesAreNormalised)
{
    // A trailing point is dropped, empty text and "-0" become "0", trailing fractional zeros and
    // leading zeros are trimmed, and a lone minus becomes the error text.
    const std::pair<const char*, const char*> cases[] = {
        {"12.", "12"}, {"", "0"}, {"-0", "0"}, {"1.500", "1.5"}, {"-", "Ошибка числа"}, {"007", "7"}, {".", "0"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(NormalizeCellValue(text), expected) << text;
}

TEST(NumberFormat, DisplayTexts)
{
    // The arguments are the stored value, the format, whether zero is shown, and the group
    // separator. "1234567.5" under "12.2" is padded to two decimals and grouped by thousands.
    EXPECT_EQ(DisplayCellValue("1234567.5", "12.2", true, " "), "1 234 567.50");
    EXPECT_EQ(DisplayCellValue("-1234", "9", true, " "), "-1 234");
    // With the show-zero flag off, zero renders as empty; with it on, zero renders as a bare "0"
    // without the format's decimals.
    EXPECT_EQ(DisplayCellValue("0", "9.4", false, " "), "");
    EXPECT_EQ(DisplayCellValue("0", "9.4", true, " "), "0");
    // -0.04 rounded to one decimal is shown as "0.0" with the minus dropped.
    EXPECT_EQ(DisplayCellValue("-0.04", "9.1", true, " "), "0.0");
    EXPECT_EQ(DisplayCellValue("Ошибка числа", "9.4", true, " "), "Ошибка числа");
    // 999.5 rounded to no decimals carries to 1000 before grouping.
    EXPECT_EQ(DisplayCellValue("999.5", "3", true, " "), "1 000");
}

}  // namespace
}  // namespace ovidat::reports
