/*
 * Tests that the row parser splits a semicolon-separated line into its first six fields, copes
 * with quoting, blanks and control characters, and that its getters and value normaliser trim and
 * shorten the text. One parser is reused for every case, so each parse must replace the fields of
 * the one before, and the message out-parameter must be set on success as well as on failure.
 */
#include "reports/csv/CsvRowParser.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovidat::reports {
namespace {

// Collects the fields of the last successful parse in order, so a whole split can be compared with
// one expectation.
std::vector<std::string> fieldsOf(const TCsvRowParser& parser)
{
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < parser.FieldCount(); ++i) fields.emplace_back(parser.field(i));
    return fields;
}

TEST(CsvRowParserTest, Splitting)
{
    struct Case {
        std::string line;
        std::vector<std::string> fields;  // empty: too few fields
    };
    // Read off the table: fewer than six fields fails, fields past the sixth are dropped, blanks
    // and control characters around a field are stripped while inner spaces stay, quoted fields
    // may hold separators and doubled quotes, text after a closing quote is appended, a quote
    // after leading blanks is kept as a literal character, and an unclosed quote fails.
    const Case cases[] = {
        {"1;3;100;;;12.50", {"1", "3", "100", "", "", "12.50"}},
        {"1;3;100;;", {}},
        {"", {}},
        {"1;3;100;;;12.5;extra;more", {"1", "3", "100", "", "", "12.5"}},
        {"1;3;100;;;", {"1", "3", "100", "", "", ""}},
        {" 1 \t;3; 100;\x01 5 ; 006 ;  7\r", {"1", "3", "100", "5", "006", "7"}},
        {"1 2;3;100;;;1", {"1 2", "3", "100", "", "", "1"}},
        {"\"1\";\"3\";\"100\";\"a;b\";\"\";\"5\"", {"1", "3", "100", "a;b", "", "5"}},
        {"1;2;200;\"Сталь \"\"М\"\"\";;5", {"1", "2", "200", "Сталь \"М\"", "", "5"}},
        {"1;2;200;\"ab\"cd;;5", {"1", "2", "200", "abcd", "", "5"}},
        {"1;2;200; \"a\";;5", {"1", "2", "200", "\"a\"", "", "5"}},
        {"1;2;200;\"never closed;;5", {}},
    };
    TCsvRowParser parser;
    for (const Case& c : cases) {
        // Starts non-empty so the test shows the parser overwrites the message in both outcomes.
        std::string message = "stale";
        const bool ok = parser.parseCsvRow(c.line, message);
        EXPECT_EQ(ok, !c.fields.empty()) << c.line;
        EXPECT_EQ(message, ok ? "" : "недостаточно значений в строке") << c.line;
        if (ok) {
            EXPECT_EQ(fieldsOf(parser), c.fields) << c.line;
        }
    }
}

TEST(CsvRowParserTest, GettersTrimAndNormalise)
{
    TCsvRowParser parser;
    std::string message;
    // Getters trim blanks, the unit code loses its leading zeros and the value is normalised, so
    // 0168 reads as 168 and 12.500 as 12.5.
    ASSERT_TRUE(parser.parseCsvRow(" 2 ; 1 ; 300 ; 10.51 ; 0168 ; 12.500 ", message));
    EXPECT_EQ(parser.GetNumberDtable(), "2");
    EXPECT_EQ(parser.GetNumberDgp(), "1");
    EXPECT_EQ(parser.GetCodeDrow(), "300");
    EXPECT_EQ(parser.GetCodeRef(), "10.51");
    EXPECT_EQ(parser.GetCodeUom(), "168");
    EXPECT_EQ(parser.GetValue(), "12.5");
    // An all-zero unit code becomes empty, while an empty value becomes 0.
    ASSERT_TRUE(parser.parseCsvRow("1;1;1;;000;", message));
    EXPECT_EQ(parser.GetCodeUom(), "");
    EXPECT_EQ(parser.GetValue(), "0");
}

TEST(CsvRowParserTest, ValueNormalisation)
{
    // Trailing fraction zeros, a bare point, leading integer zeros and a plus sign all go,
    // negative zero becomes 0 and a missing integer part gets a 0; texts with a comma or an
    // exponent come back unchanged, while a non-numeric integer part still has its fraction
    // trimmed.
    const std::pair<std::string, std::string> cases[] = {
        {"12.500", "12.5"}, {"7.0", "7"},       {".000", "0"},      {"0120", "120"},    {"", "0"},
        {"-0", "0"},        {"-0.00", "0"},     {"+5", "5"},        {"-.5", "-0.5"},    {"5.", "5"},
        {"1.50", "1.5"},    {"1,5", "1,5"},     {"1,50", "1,50"},   {"abc.500", "abc.5"}, {"1e5", "1e5"},
    };
    for (const auto& [value, normalised] : cases) EXPECT_EQ(TCsvRowParser::NormaliseValue(value), normalised) << value;
}

}  // namespace
}  // namespace ovidat::reports
