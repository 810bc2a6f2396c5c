#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ovidat::reports {

// A number text read the way common::Decimal::parse reads it (optional sign,
// digits, optional "." and fraction digits, at least one digit, at most
// Decimal::kMaxDigits significant digits), without building the number: the
// import only needs to know that a value is a number, its sign and its
// shortest exact text, and does so for every line.
struct DecimalText {
    bool negative = false;      // a leading "-" (also on zero)
    std::string_view integer;   // integer digits without leading zeros
    std::string_view fraction;  // fraction digits without trailing zeros

    bool isZero() const { return integer.empty() && fraction.empty(); }

    // Empty when Decimal::parse would not read the text.
    static std::optional<DecimalText> scan(std::string_view text);
    // The text Decimal::toString gives the same number: "0" for zero, no leading
    // zeros, no trailing fraction zeros, no lone ".", "-" only before a non-zero number.
    void appendShortest(std::string& out) const;
};

}  // namespace ovidat::reports
