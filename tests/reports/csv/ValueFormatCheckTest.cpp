/*
 * Tests the check of a cell value against a numeric format written as an optional sign, an integer
 * digit count and, after a point, a decimal count. An empty message means the value fits. The free
 * function and a reusable checker must give the same messages. The checker runs over two rounds,
 * so that formats it has already read, failed ones included, answer as before.
 */
#include "reports/csv/ValueFormatCheck.h"

#include <gtest/gtest.h>

namespace ovidat::reports {
namespace {

TEST(ValueFormatCheckTest, ValuesAgainstFormats)
{
    // Absent or unreadable formats are not faults of the value; they come back under this prefix
    // naming the format error.
    const std::string unexpected = "при проверке формата произошла непредвиденная ошибка (CellFormatError): ";
    struct Case {
        std::string value, format, message;
    };
    // From the cases: a plus sign forbids negatives while a minus or no sign allows them, a
    // value's minus counts toward the integer digits, a zero decimal count or no point requires a
    // whole number, and only plain point decimals are numbers; a negative value fails a plus
    // format before the rest of it is read, as the +x case shows.
    const Case cases[] = {
        {"12.5", "9.2", ""},
        {"1.5", "9.1", ""},
        {"12.34", "9.1", "нарушен формат значения: дробная часть числа не должна превышать 1 знаков"},
        {"1", "5.0", ""},
        {"1.5", "5.0", "нарушен формат значения: число должно быть целым"},
        {"123", "3.0", ""},
        {"-123", "3.0", "нарушен формат значения: целая часть числа не должна превышать 3 знаков"},
        {"1234", "3.2", "нарушен формат значения: целая часть числа не должна превышать 3 знаков"},
        {"-1", "+9.2", "формат ячейки требует неотрицательное значение"},
        {"0", "+9.2", ""},
        {"-5", "-12.1", ""},
        {"12.5", "+4.1", ""},
        {"1,5", "9.2", "в поле значения должно находиться число"},
        {"1e5", "9.2", "в поле значения должно находиться число"},
        {"abc", "-1", "в поле значения должно находиться число"},
        // Formats without decimals allow whole numbers only.
        {"123456789012", "+12", ""},
        {"12.5", "+12", "нарушен формат значения: число должно быть целым"},
        {"7", "12.", ""},
        // Absent and unreadable formats.
        {"1", "-1", unexpected + "формат ячейки не задан"},
        {"1", "", unexpected + "формат ячейки не задан"},
        {"1", "x.2", unexpected + "формат ячейки \"x.2\" не является числом"},
        {"1", "9.x", unexpected + "формат ячейки \"9.x\" не является числом"},
        {"1", ".2", unexpected + "формат ячейки \".2\" не является числом"},
        {"-1", "+x", "формат ячейки требует неотрицательное значение"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkValueFormat(c.value, c.format), c.message) << c.value << " / " << c.format;
    // One checker for all values reads each format once and answers the same, failures included.
    ValueFormatChecker checker;
    // The second round answers from what the first round read, and must match it exactly.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
            EXPECT_EQ(checker.check(c.value, c.format), c.message) << c.value << " / " << c.format;
}

TEST(ValueFormatCheckTest, FormatParts)
{
    // Parsing splits the text into its sign, integer digit count and decimal count.
    const NumberFormat format = NumberFormat::parse("+12.3");
    EXPECT_TRUE(format.nonNegative);
    EXPECT_EQ(format.integerChars, 12);
    EXPECT_EQ(format.decimals, 3);
    // A minus sign leaves the integer digit count as written.
    EXPECT_EQ(NumberFormat::parse("-9.7").integerChars, 9);
    // A lone -1 means no format is set, and parsing throws.
    EXPECT_THROW(NumberFormat::parse("-1"), CellFormatError);
}

}  // namespace
}  // namespace ovidat::reports
