/*
 * Checks ExecuteExpression, which applies one operation to a left and a right decimal and writes
 * the result and an error message into out parameters. The parameterised cases cover arithmetic
 * rounded to 15 places with overflow past 64 digit positions, division by zero, numeric
 * comparisons, logic on integer parts, operations that give 0, and rounding with halves upward. A
 * separate test squares a 41-digit number.
 */
#include <gtest/gtest.h>

#include "controls/ExecuteExpression.h"
#include "controls/FormulaDatasets.h"

namespace ovidat::controls {
namespace {

using common::Decimal;

struct Case {
    int operation;
    const char* left;
    const char* right;
    const char* result;
    const char* message;
};

// Names each case in gtest output by its operation name and both operands.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << operationName(c.operation) << "(" << c.left << ", " << c.right << ")";
}

class ExecuteExpressionTest : public ::testing::TestWithParam<Case> {};

TEST_P(ExecuteExpressionTest, GivesTheRoundedResultOrTheMessage)
{
    const Case& c = GetParam();
    // Both out parameters start with other values, so every case also shows that the call writes
    // the message, even when empty, and the result rather than leaving them.
    std::string message = "left over";
    Decimal result = Decimal::fromInt(99);
    // The arguments go in the order operation, left, message, result, right.
    ExecuteExpression(c.operation, Decimal::fromText(c.left), message, result, Decimal::fromText(c.right));
    // toString drops trailing zeros, so 0.1 minus 0.30 is expected as -0.2 and a result rounded to
    // 1.000000000000000 as 1.
    EXPECT_EQ(result.toString(), c.result);
    // Only the failing cases set a message, and the result is then 0: деление на ноль for any zero
    // divisor, 0.000 included, and переполнение for overflow.
    EXPECT_EQ(message, c.message);
}

// Worked cases: 0.0000001 times 0.000000123456789 is 0.0000000000000123456789, cut to
// 0.000000000000012 at 15 places; 0.00000001 times 0.00000005 rounds half upward to
// 0.000000000000001, and -1.0000000000000005 rounds up to -1. The logic cases expect only an
// integer part of exactly 1 to count as true: 1 and 1.9 gives 1, but 1 and 2 gives 0, and -1 or 0
// gives 0. Round takes its places rounded, 1.5 as 2 and 1.4 as 1, and 18 places give 15.
const Case kCases[] = {
    // arithmetic, every result brought to 15 places
    {opMul, "1.5", "-2", "-3", ""},
    {opMul, "0.0000001", "0.000000123456789", "0.000000000000012", ""},
    {opMul, "0.00000001", "0.0000000004", "0", ""},
    {opMul, "0.00000001", "0.00000005", "0.000000000000001", ""},
    {opDiv, "1", "3", "0.333333333333333", ""},
    {opDiv, "2", "3", "0.666666666666667", ""},
    {opDiv, "-1", "3", "-0.333333333333333", ""},
    {opDiv, "10", "0", "0", "деление на ноль"},
    {opDiv, "0", "0.000", "0", "деление на ноль"},
    {opPlus, "0.1", "0.2", "0.3", ""},
    {opPlus, "9999999999999999999999999999999999999999999999999999999999999999", "1", "0", "переполнение"},
    // near the limits: computed exactly, rounded to 15 places, and only a rounded result
    // beyond 64 digit positions overflows
    {opPlus, "12345678901234567890123456789012345678", "0.000000000000000000000000001",
     "12345678901234567890123456789012345678", ""},
    {opPlus, "1", "0.0000000000000000000000000000000000000000000000000000000000000001", "1", ""},
    {opPlus, "9999999999999999999999999999999999999999999999999999999999999999", "0.5", "0", "переполнение"},
    {opMinus, "9999999999999999999999999999999999999999999999999999999999999999", "0.0000000000000001",
     "9999999999999999999999999999999999999999999999999999999999999999", ""},
    {opMinus, "0.0000000000000000000000000000000000000000000000000000000000000001",
     "9999999999999999999999999999999999999999999999999999999999999999",
     "-9999999999999999999999999999999999999999999999999999999999999999", ""},
    {opMul, "1234567890.123456789012345678901234567", "1234567890.123456789012345678901234567",
     "1524157875323883675.049535156256668", ""},
    {opMul, "0.000000000000000000000000000000001", "0.000000000000000000000000000000001", "0", ""},
    {opMul, "-0.000000000000000000000000000000001", "0.5", "0", ""},
    {opMul, "10000000000000000000000000000000", "100000000000000000000000000000000",
     "1000000000000000000000000000000000000000000000000000000000000000", ""},
    {opMul, "100000000000000000000000000000000", "100000000000000000000000000000000", "0", "переполнение"},
    {opDiv, "10000000000000000000000000000000000000", "0.00000000000000000000000001",
     "1000000000000000000000000000000000000000000000000000000000000000", ""},
    {opDiv, "10000000000000000000000000000000000000", "0.000000000000000000000000001", "0", "переполнение"},
    {opDiv, "0.000000000000000000000000000000001", "10000000000000000000000000000000000000", "0", ""},
    {opDiv, "9999999999999999999999999999999999999999999999999999999999999999",
     "9999999999999999999999999999999999999999999999999999999999999999", "1", ""},
    {opMinus, "0.1", "0.30", "-0.2", ""},
    {opMinus, "1.0000000000000004", "0", "1", ""},
    {opMinus, "1.0000000000000005", "0", "1.000000000000001", ""},
    {opMinus, "-1.0000000000000005", "0", "-1", ""},
    // comparisons: numeric, zeros of any scale equal
    {opGreater, "10", "9.99", "1", ""},
    {opGreater, "-1", "0", "0", ""},
    {opEquGreater, "5", "5.000", "1", ""},
    {opLess, "2", "10", "1", ""},
    {opEquLess, "10", "2", "0", ""},
    {opEqu, "0", "0.000", "1", ""},
    {opEqu, "-0", "0", "1", ""},
    {opEqu, "1", "1.0000000000000001", "0", ""},
    {opNotEqu, "0.000", "0", "0", ""},
    {opNotEqu, "1", "2", "1", ""},
    // logic on integer parts
    {opAnd, "1", "1.9", "1", ""},
    {opAnd, "1", "2", "0", ""},
    {opAnd, "0", "1", "0", ""},
    {opOr, "0", "1.5", "1", ""},
    {opOr, "0", "2", "0", ""},
    {opOr, "-1", "0", "0", ""},
    {opEquivalence, "3", "3.0", "1", ""},
    {opEquivalence, "3", "4", "0", "0"},
    {opImplication, "0", "0", "1", ""},
    {opImplication, "0.7", "5", "1", ""},
    {opImplication, "1", "1", "1", ""},
    {opImplication, "1", "0", "0", ""},
    {opImplication, "2", "1", "0", ""},
    // no operation
    {opNot, "1", "0", "0", ""},
    {opTree, "1", "1", "0", ""},
    {opUnknown, "1", "1", "0", ""},
    // rounding, halves upwards; the places are rounded themselves
    {opRound, "2.345", "2", "2.35", ""},
    {opRound, "-2.345", "2", "-2.34", ""},
    {opRound, "2.5", "0", "3", ""},
    {opRound, "-2.5", "0", "-2", ""},
    {opRound, "1234.5", "-2", "1200", ""},
    {opRound, "1250", "-2", "1300", ""},
    {opRound, "2.345", "1.5", "2.35", ""},
    {opRound, "2.345", "1.4", "2.3", ""},
    {opRound, "0.1234567890123456789", "18", "0.123456789012346", ""},
    {opRound, "123", "-1000", "0", ""},
    {opRound, "123.45", "100000000000000000000", "123.45", ""},
};

INSTANTIATE_TEST_SUITE_P(Operations, ExecuteExpressionTest, ::testing::ValuesIn(kCases));

// Checks the overflow rule outside the table, testing the result through isZero instead of its
// text.
TEST(ExecuteExpression, ProductsBeyondTheDigitsOfTheTypeOverflow)
{
    std::string message;
    Decimal result;
    // 1 followed by 40 zeros; its square has 81 digits, beyond the 64 positions the type holds.
    const Decimal big = Decimal::fromText("1" + std::string(40, '0'));
    ExecuteExpression(opMul, big, message, result, big);
    EXPECT_EQ(message, "переполнение");
    EXPECT_TRUE(result.isZero());
}

}  // namespace
}  // namespace ovidat::controls
