/*
 * Tests Decimal, a decimal type that holds at most 64 digits. It covers parsing and the canonical
 * text form, half-up rounding, exact and rounded arithmetic, division, overflow and
 * division-by-zero errors, and comparisons. Small helpers build texts such as runs of nines or a
 * lone 1 at a given scale, and turn a thrown DecimalError into its kind. Case tables drive most
 * tests, and an empty expected string marks an expected Overflow. The last test checks random
 * operands against exact GMP rationals, using a reference rounding that adds one half and floors,
 * and it checks every printed result for shortest form.
 */
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/Decimal.h"

namespace ovidat::common {
namespace {

// Builds operands through fromText, which throws DecimalError on bad text, so a typo in a table
// fails loudly instead of yielding an empty optional as parse would.
Decimal dec(const std::string& text)
{
    return Decimal::fromText(text);
}

// For example, nines(3) gives "999". The count must not be negative, because it is cast to size_t.
std::string nines(int count)
{
    return std::string(static_cast<std::size_t>(count), '9');
}

// "0." followed by zeros and a final 1, so that the value has `scale` places.
std::string tinyText(int scale)
{
    // For example, scale 3 gives "0.001". The scale must be at least 1, otherwise scale - 1 wraps
    // around to a huge size.
    return "0." + std::string(static_cast<std::size_t>(scale - 1), '0') + "1";
}

// Runs the action and returns the kind of the DecimalError it throws. Any other exception type
// passes through to the test.
DecimalError::Kind errorKindOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DecimalError& error) {
        return error.kind();
    }
    // When nothing is thrown, this records a non-fatal failure, so the test fails even though the
    // returned kind may match what the caller expects.
    ADD_FAILURE() << "no DecimalError raised";
    return DecimalError::Kind::InvalidText;
}

// ---------------------------------------------------------------- parsing and text

struct TextCase {
    // The input given to parse.
    std::string text;
    // The canonical output of toString for that input.
    std::string expected;
};

// The canonical form drops a plus sign, the sign of zero, leading integer zeros, trailing fraction
// zeros and a bare point. Values at and just past the int64 limits check both sides of that
// boundary, and 100 leading zeros do not count against the 64-digit limit.
TEST(DecimalTest, ParsesGoodTextsIntoTheShortestExactForm)
{
    const std::vector<TextCase> cases = {
        {"0", "0"},
        {"-0", "0"},
        {"+0.000", "0"},
        {"000123.4500", "123.45"},
        {"2.350000000000000", "2.35"},
        {"-0.5", "-0.5"},
        {".5", "0.5"},
        {"-.25", "-0.25"},
        {"5.", "5"},
        {"+7", "7"},
        {"100", "100"},
        {"0.001", "0.001"},
        {"-1200.0", "-1200"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9223372036854775808"},
        {"12345678901234567890.123", "12345678901234567890.123"},
        {"-0.0000000000000000000000000001", "-0.0000000000000000000000000001"},
        {nines(64), nines(64)},
        {"-" + nines(30) + "." + nines(34), "-" + nines(30) + "." + nines(34)},
        {tinyText(64), tinyText(64)},
        {std::string(100, '0') + "42", "42"},
        {"1." + std::string(100, '0'), "1"},
    };
    for (const auto& c : cases) {
        const auto value = Decimal::parse(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(value->toString(), c.expected) << c.text;
        // Reparsing the printed text must give an equal value, so the canonical form round-trips.
        EXPECT_EQ(Decimal::parse(value->toString()), value) << c.text;
    }
}

TEST(DecimalTest, RejectsBadTexts)
{
    // Whitespace, exponents, hex, non-ASCII digits, a comma separator, a trailing newline and an
    // embedded NUL byte are all rejected. Only an optional sign, ASCII digits and one point are
    // accepted.
    const std::vector<std::string> bad = {"",      "-",   "+",   ".",   "-.",  "+-1", "--1",
                                          "1.2.3", "1,5", " 1",  "1 ",  "1e5", "0x1", "abc",
                                          "12a",   "1-",  "NaN", "inf", "١٢",  "1\n", std::string("1\0", 2)};
    for (const auto& text : bad) {
        EXPECT_FALSE(Decimal::parse(text).has_value()) << text;
        // Every text that parse rejects must make fromText throw with kind InvalidText.
        EXPECT_EQ(errorKindOf([&] { Decimal::fromText(text); }), DecimalError::Kind::InvalidText) << text;
    }
}

TEST(DecimalTest, RejectsTextsWithMoreThan64Digits)
{
    // The limit counts integer digits without leading zeros plus fraction places without trailing
    // zeros. For example, 33 + 32 = 65 digits and "1." followed by 63 zeros and a 1 = 65 digits
    // are rejected, and tinyText(65) fails on its 65 places alone.
    const std::vector<std::string> tooLong = {"1" + std::string(64, '0'), "-" + nines(65), tinyText(65),
                                              nines(33) + "." + nines(32), "1." + std::string(63, '0') + "1"};
    for (const auto& text : tooLong) {
        EXPECT_FALSE(Decimal::parse(text).has_value()) << text;
        try {
            Decimal::fromText(text);
            ADD_FAILURE() << text;
        } catch (const DecimalError& error) {
            EXPECT_EQ(error.kind(), DecimalError::Kind::InvalidText);
            // The message must mention the 64-digit limit.
            EXPECT_NE(std::string(error.what()).find("64"), std::string::npos) << error.what();
        }
    }
}

// The message quotes the bad text. A 1000-byte text must be shortened to keep the message under
// 200 bytes, and the cut must end on a character boundary followed by "...".
TEST(DecimalTest, MessageNamesTheTextAndCutsLongOnes)
{
    try {
        Decimal::fromText("12,5");
        FAIL();
    } catch (const DecimalError& error) {
        EXPECT_NE(std::string(error.what()).find("\"12,5\""), std::string::npos) << error.what();
    }
    std::string longText;
    for (int i = 0; i < 500; ++i) longText += "ж";  // two bytes each: a cut must not split one
    try {
        Decimal::fromText(longText);
        FAIL();
    } catch (const DecimalError& error) {
        const std::string message = error.what();
        EXPECT_LT(message.size(), 200U);
        EXPECT_NE(message.find("жж..."), std::string::npos) << message;
    }
}

TEST(DecimalTest, ConstructionAndAccessors)
{
    // A default-constructed Decimal is zero.
    EXPECT_EQ(Decimal().toString(), "0");
    EXPECT_TRUE(Decimal().isZero());
    EXPECT_EQ(Decimal::fromInt(-5).toString(), "-5");
    // INT64_MIN goes through fromInt and back through toInt64 unchanged, and it equals the parsed
    // text.
    EXPECT_EQ(Decimal::fromInt(INT64_MIN).toString(), "-9223372036854775808");
    EXPECT_EQ(Decimal::fromInt(INT64_MIN), dec("-9223372036854775808"));
    EXPECT_EQ(Decimal::fromInt(INT64_MIN).toInt64(), INT64_MIN);
    EXPECT_EQ(Decimal::fromInt(INT64_MAX).toInt64(), INT64_MAX);
    EXPECT_EQ(dec("42.000").toInt64(), 42);
    // toInt64 gives an empty optional for a fractional value and for a value just past INT64_MAX.
    EXPECT_FALSE(dec("4.2").toInt64().has_value());
    EXPECT_FALSE(dec("9223372036854775808").toInt64().has_value());

    // scale counts fraction places after trailing zeros are dropped, so "2.50" has scale 1.
    EXPECT_EQ(dec("2.50").scale(), 1);
    // precision counts significant digits and excludes zeros before the first nonzero fraction
    // digit, so "0.05" has precision 2.
    EXPECT_EQ(dec("123.45").precision(), 5);
    EXPECT_EQ(dec("0.05").precision(), 2);
    EXPECT_EQ(dec(nines(64)).precision(), 64);

    std::ostringstream out;
    // Stream output uses the same canonical form as toString.
    out << dec("-0.50");
    EXPECT_EQ(out.str(), "-0.5");
}

TEST(DecimalTest, SignNegateAbs)
{
    // Includes negating INT64_MIN, whose magnitude does not fit in int64, and the largest 64-digit
    // magnitude.
    const std::vector<std::string> values = {
        "0", "3.5", "-3.5", "9223372036854775808", "-9223372036854775808", "-" + nines(64)};
    for (const auto& text : values) {
        const Decimal value = dec(text);
        // The expected sign comes from the first character of the text, and "0" is the only zero
        // in the list.
        const int expectedSign = text == "0" ? 0 : (text[0] == '-' ? -1 : 1);
        EXPECT_EQ(value.sign(), expectedSign) << text;
        EXPECT_EQ(-value, value.negate()) << text;
        EXPECT_EQ((-value).sign(), -expectedSign) << text;
        EXPECT_EQ(-(-value), value) << text;
        EXPECT_EQ(value.abs().sign(), expectedSign == 0 ? 0 : 1) << text;
        // Adding a value to its negation must give exactly zero.
        EXPECT_EQ(value + (-value), Decimal()) << text;
    }
}

// ---------------------------------------------------------------- rounding

struct RoundCase {
    std::string value;
    // The number of fraction digits to keep. A negative value rounds to tens, hundreds and so on.
    int places;
    std::string expected;  // empty: overflow
};

TEST(DecimalTest, RoundsHalvesUpwards)
{
    // Halves round toward positive infinity, so 2.5 becomes 3 but -2.5 becomes -2. With places -2,
    // 1250 becomes 1300 and -1250 becomes -1200. INT_MIN rounds every digit away to give 0, and
    // INT_MAX leaves the value untouched. The last case rounds 5·10^63 up to 10^64, which needs 65
    // digits and so overflows.
    const std::vector<RoundCase> cases = {
        {"2.5", 0, "3"},
        {"-2.5", 0, "-2"},
        {"2.345", 2, "2.35"},
        {"-2.345", 2, "-2.34"},
        {"1234.5", -2, "1200"},
        {"1250", -2, "1300"},
        {"-1250", -2, "-1200"},
        {"-1251", -2, "-1300"},
        {"49.999", -2, "0"},
        {"50", -2, "100"},
        {"-50", -2, "0"},
        {"0.5", 0, "1"},
        {"-0.5", 0, "0"},
        {"-0.51", 0, "-1"},
        {"2.4999", 0, "2"},
        {"1.005", 2, "1.01"},
        {"-1.005", 2, "-1"},
        {"9.995", 2, "10"},
        {"2.345", 5, "2.345"},
        {"0.0000000000000005", 15, "0.000000000000001"},
        {"-0.0000000000000005", 15, "0"},
        {"0.1234567890123456789012", 15, "0.123456789012346"},
        {"0.12345678901234567895", 19, "0.123456789012345679"},
        {"12345678901234567890.5", 0, "12345678901234567891"},
        {"-12345678901234567890.5", 0, "-12345678901234567890"},
        {"9223372036854775807", -1, "9223372036854775810"},
        {"-9223372036854775807.5", 0, "-9223372036854775807"},
        {"9." + nines(63), 0, "10"},
        {"123", -100, "0"},
        {"123", INT_MIN, "0"},
        {tinyText(64), INT_MAX, tinyText(64)},
        {"5" + std::string(63, '0'), -64, ""},  // 10^64 needs 65 digits
    };
    for (const auto& c : cases) {
        if (c.expected.empty()) {
            EXPECT_EQ(errorKindOf([&] { dec(c.value).roundTo(c.places); }), DecimalError::Kind::Overflow) << c.value;
            continue;
        }
        EXPECT_EQ(dec(c.value).roundTo(c.places).toString(), c.expected) << c.value << " to " << c.places;
    }
    // roundResult rounds to 15 places, the same precision that the / operator gives.
    EXPECT_EQ(Decimal::roundResult(dec("0.1234567890123456789")).toString(), "0.123456789012346");
}

// floor goes toward negative infinity and truncate goes toward zero. They differ only on negative
// non-integers, for example -0.5 gives -1 and 0.
TEST(DecimalTest, FloorAndTruncate)
{
    struct Case {
        std::string value;
        std::string floor;
        std::string truncated;
    };
    const std::vector<Case> cases = {
        {"2.7", "2", "2"},
        {"-2.7", "-3", "-2"},
        {"-2", "-2", "-2"},
        {"0.5", "0", "0"},
        {"-0.5", "-1", "0"},
        {"1.9999999999999999999999", "1", "1"},
        {"-0.0000000000000000000001", "-1", "0"},
        {"-12345678901234567890.1", "-12345678901234567891", "-12345678901234567890"},
        {"9223372036854775808.5", "9223372036854775808", "9223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dec(c.value).floor().toString(), c.floor) << c.value;
        EXPECT_EQ(dec(c.value).truncate().toString(), c.truncated) << c.value;
    }
}

// ---------------------------------------------------------------- arithmetic

struct ArithmeticCase {
    std::string left;
    // One of '+', '-', '*' or '/'.
    char operation;
    std::string right;
    std::string expected;  // empty: overflow
};

// Any operation character other than '+', '-' or '*' divides, so '/' uses the operator form and
// rounds to 15 places.
Decimal apply(const Decimal& left, char operation, const Decimal& right)
{
    switch (operation) {
        case '+':
            return left + right;
        case '-':
            return left - right;
        case '*':
            return left * right;
        default:
            return left / right;
    }
}

TEST(DecimalTest, ArithmeticIsExact)
{
    const std::string big = "123456789012345678901234567890";
    // Sums, differences and products are exact. Quotients round half up to 15 places, so 2/3 gives
    // ...667 and 10^-16/3 gives 0. Overflow cases exceed 64 digits: 10^40 / 10^-30 = 10^70, 10^32
    // · 10^32 = 10^64 (65 digits), and 10^-32 · 10^-33 needs 65 places.
    const std::vector<ArithmeticCase> cases = {
        {"0.1", '+', "0.2", "0.3"},
        {"1.25", '+', "-1.25", "0"},
        {"123.45", '+', "0.005", "123.455"},
        {"-5", '+', "2.5", "-2.5"},
        {"0.5", '-', "0.75", "-0.25"},
        {"1", '+', "0.0000000000000000000001", "1.0000000000000000000001"},
        {"9223372036854775807", '+', "1", "9223372036854775808"},
        {"-9223372036854775807", '-', "1", "-9223372036854775808"},
        {"-9223372036854775807", '-', "2", "-9223372036854775809"},
        {"9223372036854775808", '-', "1", "9223372036854775807"},
        {"100000000000000000000.5", '-', "100000000000000000000", "0.5"},
        {big, '-', big, "0"},
        {big + ".5", '+', "0.5", "123456789012345678901234567891"},
        {nines(63), '+', "1", "1" + std::string(63, '0')},
        {"1.5", '*', "1.5", "2.25"},
        {"0.5", '*', "0.2", "0.1"},
        {"-3", '*', "0.333", "-0.999"},
        {"99999999999", '*', "99999999999", "9999999999800000000001"},
        {"4294967296", '*', "4294967296", "18446744073709551616"},
        {big, '*', "-2", "-246913578024691357802469135780"},
        {big, '*', "0", "0"},
        {"3037000499.97605", '*', "3037000499.97605", "9223372036854777676.0505736025"},
        {tinyText(32), '*', tinyText(32), tinyText(64)},
        {"10", '/', "4", "2.5"},
        {"0", '/', "7", "0"},
        {"1", '/', "3", "0.333333333333333"},
        {"2", '/', "3", "0.666666666666667"},
        {"-1", '/', "3", "-0.333333333333333"},
        {"-2", '/', "3", "-0.666666666666667"},
        {"1", '/', "-3", "-0.333333333333333"},
        {"-2", '/', "-3", "0.666666666666667"},
        {"0.0000000000000001", '/', "3", "0"},
        {"12345678901234567890123", '/', "1000", "12345678901234567890.123"},
        {"1", '/', "0.0000000000000000000001", "10000000000000000000000"},
        {big, '/', "7", "17636684144620811271604938270"},
        {"1" + std::string(40, '0'), '/', tinyText(30), ""},
        {nines(64), '+', "1", ""},
        {"-" + nines(64), '-', "1", ""},
        {"1" + std::string(32, '0'), '*', "1" + std::string(32, '0'), ""},
        {tinyText(32), '*', tinyText(33), ""},
        {"3037000499.97605", '*', nines(60), ""},
    };
    for (const auto& c : cases) {
        const auto label = c.left + " " + c.operation + " " + c.right;
        if (c.expected.empty()) {
            EXPECT_EQ(errorKindOf([&] { apply(dec(c.left), c.operation, dec(c.right)); }), DecimalError::Kind::Overflow)
                << label;
            continue;
        }
        const Decimal result = apply(dec(c.left), c.operation, dec(c.right));
        EXPECT_EQ(result.toString(), c.expected) << label;
        // Equality with the parsed text checks that results crossing back into
        // 64 bits take the same form as parsed values.
        EXPECT_EQ(result, dec(c.expected)) << label;
    }
}

// Sums, differences and products rounded at once: the exact value may need more positions
// than a value holds; only a rounded result beyond them overflows.
TEST(DecimalTest, RoundedArithmeticOverflowsOnlyWhenTheRoundedResultDoesNotFit)
{
    struct Case {
        std::string left;
        char operation;
        std::string right;
        int places;
        std::string expected;  // empty: overflow
    };
    // The exact 1 + 10^-64 needs 65 digits, but rounded to 15 places it gives 1. At 64 places it
    // keeps 65 digits and overflows. nines(64) + 0.5 rounds up to 10^64 and overflows, while
    // -nines(64) - 0.5 rounds half up back to -nines(64) and fits.
    const std::vector<Case> cases = {
        {"0.1", '+', "0.2", 15, "0.3"},
        {"2.5", '+', "0", 0, "3"},
        {"-2.5", '+', "0", 0, "-2"},
        {"1", '+', tinyText(64), 15, "1"},
        {"1", '+', tinyText(64), 64, ""},
        {nines(64), '+', tinyText(64), 15, nines(64)},
        {nines(64), '+', "0.5", 0, ""},
        {nines(64), '+', "0.4", 0, nines(64)},
        {"-" + nines(64), '-', "0.5", 0, "-" + nines(64)},
        {tinyText(64), '-', nines(64), 15, "-" + nines(64)},
        {"12345678901234567890123456789012345678", '-', "0.000000000000000000000000001", 15,
         "12345678901234567890123456789012345678"},
        {"1234567890.123456789012345678901234567", '*', "1234567890.123456789012345678901234567", 15,
         "1524157875323883675.049535156256668"},
        {tinyText(33), '*', tinyText(33), 15, "0"},
        {tinyText(33), '*', tinyText(33), 66, ""},
        {tinyText(40), '*', "1" + std::string(30, '0'), 15, "0.0000000001"},
        {"0.5", '*', "0.000000000000001", 15, "0.000000000000001"},
        {"-0.5", '*', "0.000000000000001", 15, "0"},
        {"1" + std::string(31, '0'), '*', "1" + std::string(32, '0'), 15, "1" + std::string(63, '0')},
        {"1" + std::string(32, '0'), '*', "1" + std::string(32, '0'), 15, ""},
        {nines(40) + ".5", '*', "1", -3, "1" + std::string(40, '0')},  // places below 0 count as 0
    };
    for (const Case& c : cases) {
        const auto label = c.left + " " + c.operation + " " + c.right + " @" + std::to_string(c.places);
        const auto compute = [&] {
            // Each rounded variant takes the places as its third argument and rounds the exact
            // result in the same half-up way as roundTo.
            if (c.operation == '+') return Decimal::addRounded(dec(c.left), dec(c.right), c.places);
            if (c.operation == '-') return Decimal::subtractRounded(dec(c.left), dec(c.right), c.places);
            return Decimal::multiplyRounded(dec(c.left), dec(c.right), c.places);
        };
        if (c.expected.empty()) {
            EXPECT_EQ(errorKindOf([&] { compute(); }), DecimalError::Kind::Overflow) << label;
            continue;
        }
        EXPECT_EQ(compute().toString(), c.expected) << label;
    }
}

TEST(DecimalTest, DivisionRoundsHalvesUpwardsAtThePlacesAsked)
{
    // divide rounds the exact quotient half up at the given places. Places may be negative, for
    // example 1/0.0008 = 1250 gives 1300 at -2. Places beyond the exact digits leave the quotient
    // exact, so 1/4 at 100 places gives 0.25.
    const std::vector<RoundCase> cases = {
        // value = 1 / divisor, written as (divisor, places, expected)
        {"8", 2, "0.13"},
        {"-8", 2, "-0.12"},
        {"8", 0, "0"},
        {"2", 0, "1"},
        {"-2", 0, "0"},
        {"3", 30, "0.333333333333333333333333333333"},
        {"7", 64, "0." + std::string("1428571428571428571428571428571428571428571428571428571428571429")},
        {"4", 100, "0.25"},
        {"0.0008", -2, "1300"},
        {"0.00000000000000000000000000000001", -10, "100000000000000000000000000000000"},
        {"1" + std::string(63, '0'), 0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decimal::divide(Decimal::fromInt(1), dec(c.value), c.places).toString(), c.expected)
            << "1 / " << c.value << " at " << c.places;
    }
    // 7·10^63 / 2 = 3.5·10^63, which rounds at -63 places to 4·10^63.
    EXPECT_EQ(Decimal::divide(dec("7" + std::string(63, '0')), dec("2"), -63), dec("4" + std::string(63, '0')));
    EXPECT_EQ(Decimal::divide(dec("-5"), dec("2"), 0).toString(), "-2");
    EXPECT_EQ(Decimal::divide(dec("5"), dec("2"), 0).toString(), "3");
    // The exact quotient 10^-127 is far beyond the limit, yet rounding it to 0 places gives 0 with
    // no overflow. The places decide overflow, not the size of the exact quotient.
    EXPECT_EQ(Decimal::divide(dec(tinyText(64)), dec("1" + std::string(63, '0')), 0).toString(), "0");
    EXPECT_EQ(Decimal::divide(dec("1" + std::string(63, '0')), dec(tinyText(64)), -200).toString(), "0");
    // 1/3 at 100 places would need 100 digits, so it overflows.
    EXPECT_EQ(errorKindOf([] { Decimal::divide(Decimal::fromInt(1), Decimal::fromInt(3), 100); }),
              DecimalError::Kind::Overflow);
    // The / operator equals divide at 15 places.
    EXPECT_EQ(dec("1") / dec("3"), Decimal::divide(dec("1"), dec("3"), 15));
}

TEST(DecimalTest, DivisionByZeroIsReported)
{
    // Every spelling of zero as divisor, including with a zero or 40-digit dividend, gives
    // DivisionByZero with this exact message.
    for (const std::string divisor : {"0", "-0", "0.000"}) {
        for (const std::string& dividend : {std::string("10"), std::string("0"), "-" + nines(40)}) {
            try {
                Decimal::divide(dec(dividend), dec(divisor));
                ADD_FAILURE() << dividend << " / " << divisor;
            } catch (const DecimalError& error) {
                EXPECT_EQ(error.kind(), DecimalError::Kind::DivisionByZero);
                EXPECT_STREQ(error.what(), "деление на ноль");
            }
        }
    }
}

TEST(DecimalTest, OverflowCarriesTheEvaluatorsMessage)
{
    try {
        // 64 nines times 10 needs 65 digits.
        dec(nines(64)) * dec("10");
        FAIL();
    } catch (const Error& error) {  // catchable as the program's base error
        EXPECT_STREQ(error.what(), "переполнение");
    }
}

// ---------------------------------------------------------------- comparisons

TEST(DecimalTest, ComparesNumerically)
{
    struct Case {
        std::string left;
        std::string right;
        int expected;  // sign of left - right
    };
    // Equality ignores trailing zeros and the sign of zero. The cases also compare across the
    // int64 boundary, across different scales, and across differences smaller than one unit of
    // either scale.
    const std::vector<Case> cases = {
        {"0", "0.000", 0},
        {"-0", "0", 0},
        {"2.50", "2.5", 0},
        {"1", "1.0000000000000000000000001", -1},
        {"-1", "-0.9", -1},
        {"10", "9.99", 1},
        {"-5", "3", -1},
        {"0.1", "0.0999999999999999999999999", 1},
        {"9223372036854775808", "9223372036854775807", 1},
        {"-9223372036854775808", "-9223372036854775807", -1},
        {"100000000000000000000", "99999999999999999999.5", 1},
        {"-100000000000000000000", "5", -1},
        {nines(64), "-" + nines(64), 1},
        {"0.000000000000000000001", "0", 1},
        {"5", tinyText(22), 1},
        {"-0.5", "-" + tinyText(25), -1},
        {"123456789.123456789", "123456789.1234567891", -1},
    };
    for (const auto& c : cases) {
        const Decimal a = dec(c.left);
        const Decimal b = dec(c.right);
        const auto label = c.left + " vs " + c.right;
        EXPECT_EQ(a == b, c.expected == 0) << label;
        EXPECT_EQ(a != b, c.expected != 0) << label;
        EXPECT_EQ(a < b, c.expected < 0) << label;
        EXPECT_EQ(a <= b, c.expected <= 0) << label;
        EXPECT_EQ(a > b, c.expected > 0) << label;
        EXPECT_EQ(a >= b, c.expected >= 0) << label;
        // Checks the operators with the operands reversed as well.
        EXPECT_EQ(b<a, c.expected> 0) << label;
        EXPECT_EQ(b == a, c.expected == 0) << label;
    }
}

// ---------------------------------------------------------------- fast path against GMP

// Exact reference arithmetic on GMP rationals.
mpq_class referenceOf(const std::string& text)
{
    // Collects all digits and counts those after the point as the scale, then forms
    // digits/10^scale and applies the sign last. For example, "-1.25" gives 125/100, which reduces
    // to 5/4, then -5/4. A leading '+' is not handled.
    std::string digits;
    int scale = 0;
    bool fraction = false;
    for (const char c : text) {
        if (c == '.') {
            fraction = true;
        } else if (c != '-') {
            digits += c;
            scale += fraction ? 1 : 0;
        }
    }
    mpz_class denominator;
    mpz_ui_pow_ui(denominator.get_mpz_t(), 10, static_cast<unsigned long>(scale));
    mpq_class value(mpz_class(digits, 10), denominator);
    // Reduces the fraction so that equality with other rationals compares canonical forms.
    value.canonicalize();
    return text[0] == '-' ? mpq_class(-value) : value;
}

mpq_class referenceRound(const mpq_class& value, int places)
{
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(places < 0 ? -places : places));
    const mpq_class factor = places < 0 ? mpq_class(1, scale) : mpq_class(scale);
    const mpq_class shifted = value * factor + mpq_class(1, 2);
    mpz_class floored;
    mpz_fdiv_q(floored.get_mpz_t(), shifted.get_num_mpz_t(), shifted.get_den_mpz_t());
    return mpq_class(floored) / factor;
}

bool isShortestForm(const std::string& text)
{
    const std::size_t start = text[0] == '-' ? 1 : 0;
    if (text == "-0" || text.empty()) return false;
    if (text.size() > start + 1 && text[start] == '0' && text[start + 1] != '.') return false;
    const auto point = text.find('.');
    return point == std::string::npos || (text.back() != '0' && text.back() != '.');
}

std::string randomText(std::mt19937_64& random)
{
    const int digits = static_cast<int>(random() % 28) + 1;
    const int scale = static_cast<int>(random() % 23);
    std::string text;
    for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random() % 10);
    if (scale > 0) {
        if (text.size() <= static_cast<std::size_t>(scale))
            text.insert(0, static_cast<std::size_t>(scale) + 1 - text.size(), '0');
        text.insert(text.size() - static_cast<std::size_t>(scale), 1, '.');
    }
    return random() % 2 == 0 ? "-" + text : text;
}

void expectMatches(const Decimal& result, const mpq_class& expected, const std::string& label)
{
    const std::string text = result.toString();
    EXPECT_TRUE(isShortestForm(text)) << label << " = " << text;
    EXPECT_EQ(referenceOf(text), expected) << label << " = " << text;
}

TEST(DecimalTest, AgreesWithExactRationalArithmetic)
{
    // A fixed seed makes every run draw the same operands.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 3000; ++i) {
        const std::string leftText = randomText(random);
        const std::string rightText = randomText(random);
        const Decimal left = dec(leftText);
        const Decimal right = dec(rightText);
        const mpq_class a = referenceOf(leftText);
        const mpq_class b = referenceOf(rightText);
        const auto label = leftText + " , " + rightText;

        expectMatches(left + right, a + b, label + " +");
        expectMatches(left - right, a - b, label + " -");
        expectMatches(left * right, a * b, label + " *");
        // Division is skipped when the divisor is zero, and its reference is the exact quotient
        // rounded half up to 15 places.
        if (b != 0) expectMatches(left / right, referenceRound(a / b, 15), label + " /");
        // Places range from -5 to 20, covering rounding to the left of the point.
        const int places = static_cast<int>(random() % 26) - 5;
        expectMatches(left.roundTo(places), referenceRound(a, places), label + " round " + std::to_string(places));
        EXPECT_EQ(left < right, a < b) << label;
        EXPECT_EQ(left == right, a == b) << label;
    }
}

}  // namespace
}  // namespace ovidat::common
