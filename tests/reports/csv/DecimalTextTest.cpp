/*
 * Checks fixed edge texts and 20,000 random short strings. For each one, the lightweight decimal
 * scanner must accept exactly the texts the decimal type parses. For those texts it must give the
 * same shortest form and sign, and the row parser's value normaliser must agree with both. The
 * fixed texts cover lone points and signs, runs of leading and trailing zeros, and digit runs
 * around 64 characters long.
 */
#include "reports/csv/DecimalText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/Decimal.h"
#include "reports/csv/CsvRowParser.h"

namespace ovidat::reports {
namespace {

// The import reads values without building decimals; it must read them exactly as the
// decimal type does: the same texts are numbers, with the same shortest form and sign.
TEST(DecimalTextTest, TextsReadAsTheDecimalTypeReadsThem)
{
    // A fixed seed makes every run produce the same texts, so a failure can be reproduced.
    std::mt19937 random(7);
    // Weighted toward zeros, points and signs, with a space and a letter so that unreadable texts
    // are common.
    const std::string alphabet = "0000123456789..--++ x";
    std::vector<std::string> texts = {"",
                                      ".",
                                      "-",
                                      "+.",
                                      "-.0",
                                      "0.",
                                      "00.00",
                                      std::string(64, '9'),
                                      std::string(65, '9'),
                                      "0." + std::string(64, '1'),
                                      "1" + std::string(70, '0'),
                                      "0." + std::string(64, '5') + "000",
                                      std::string(80, '0') + "1"};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int length = static_cast<int>(random() % 12); length > 0; --length)
            text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const auto decimal = common::Decimal::parse(text);
        const auto scanned = DecimalText::scan(text);
        ASSERT_EQ(scanned.has_value(), decimal.has_value()) << text;
        // Texts the decimal type rejects were already checked to be rejected by the scanner too;
        // only accepted ones have a form to compare.
        if (!decimal) continue;
        std::string shortest;
        scanned->appendShortest(shortest);
        EXPECT_EQ(shortest, decimal->toString()) << text;
        // The scanned minus counts only for non-zero values, so a text such as -.0 must not read
        // as negative.
        EXPECT_EQ(scanned->negative && !scanned->isZero(), decimal->sign() < 0) << text;
        EXPECT_EQ(TCsvRowParser::NormaliseValue(text), decimal->toString()) << text;
    }
}

}  // namespace
}  // namespace ovidat::reports
