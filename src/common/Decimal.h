#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/Errors.h"

namespace ovidat::common {

// An error of decimal arithmetic or of a decimal text.
class DecimalError : public Error {
public:
    enum class Kind {
        InvalidText,     // a text that is not a decimal, or one with too many digits
        DivisionByZero,  // what() is kDivisionByZeroMessage
        Overflow,        // a result beyond the type's digits; what() is kOverflowMessage
    };

    static constexpr const char* kDivisionByZeroMessage = "деление на ноль";
    static constexpr const char* kOverflowMessage = "переполнение";

    DecimalError(Kind kind, const std::string& message);

    static DecimalError divisionByZero();
    static DecimalError overflow();

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// An exact decimal number: value = mantissa * 10^-scale with 0 <= scale.
//
// A value takes at most kMaxDigits digit positions: its integer digits (without
// leading zeros) plus its fraction digits (without trailing zeros) are at most 64,
// so both |value| < 10^64 and scale <= 64 hold. Parsing rejects longer texts;
// arithmetic whose exact result needs more raises DecimalError Overflow.
//
// Values are kept in one canonical form (no trailing zeros in the fraction, zero
// has scale 0), so 2.50 and 2.5 are the same value. Mantissas that fit a signed
// 64-bit integer are held inline and computed without heap allocation; larger
// ones live in a shared, immutable GMP integer.
class Decimal {
public:
    static constexpr int kMaxDigits = 64;
    // Places to which every result of a formula operation is rounded.
    static constexpr int kResultPlaces = 15;

    Decimal() = default;

    static Decimal fromInt(std::int64_t value);
    // Optional sign, digits, optional "." and fraction digits; "." in every locale.
    // At least one digit; no spaces, no exponent. Empty result on bad text.
    static std::optional<Decimal> parse(std::string_view text);
    // As parse(), but raises DecimalError InvalidText with a message naming the text.
    static Decimal fromText(std::string_view text);

    // The shortest exact form: no exponent, no trailing fraction zeros, no lone
    // ".", "0" for zero, a leading "-" for negatives.
    std::string toString() const;
    // The value as an integer when it is integral and fits 64 bits.
    std::optional<std::int64_t> toInt64() const;

    bool isZero() const { return !big_ && small_ == 0; }
    int sign() const;
    // Fraction digits of the canonical form (2.50 has scale 1).
    int scale() const { return scale_; }
    // Digit positions taken: integer digits without leading zeros plus scale.
    int precision() const;

    Decimal negate() const;
    Decimal operator-() const { return negate(); }
    Decimal abs() const;

    // Rounds to `places` decimal places (negative: to tens, hundreds, ...);
    // halves go upwards, towards +infinity: 2.5 -> 3, -2.5 -> -2.
    Decimal roundTo(int places) const;
    // The greatest integer not above the value.
    Decimal floor() const;
    // The integer part (rounded towards zero).
    Decimal truncate() const;

    // The rounding applied to every formula operation result: kResultPlaces places.
    static Decimal roundResult(const Decimal& value) { return value.roundTo(kResultPlaces); }

    // a / b rounded half upwards to `places` places. Raises DivisionByZero for b = 0
    // and Overflow when the result exceeds the type. With places above kMaxDigits
    // the quotient must be exact within kMaxDigits places, else Overflow.
    static Decimal divide(const Decimal& a, const Decimal& b, int places = kResultPlaces);

    // a + b, a - b and a * b computed exactly, then rounded half upwards to `places`
    // places (at least 0). Overflow only when the rounded result exceeds the type: the
    // exact sum or product may need more digit positions than a value holds.
    static Decimal addRounded(const Decimal& a, const Decimal& b, int places = kResultPlaces);
    static Decimal subtractRounded(const Decimal& a, const Decimal& b, int places = kResultPlaces);
    static Decimal multiplyRounded(const Decimal& a, const Decimal& b, int places = kResultPlaces);

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator/(const Decimal& a, const Decimal& b) { return divide(a, b); }

    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    Decimal& operator/=(const Decimal& other) { return *this = *this / other; }

    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

    friend std::ostream& operator<<(std::ostream& out, const Decimal& value);

private:
    struct Big;
    struct Ops;

    std::int64_t small_ = 0;  // the mantissa while big_ is empty; never INT64_MIN
    std::int32_t scale_ = 0;
    std::shared_ptr<const Big> big_;
};

}  // namespace ovidat::common
