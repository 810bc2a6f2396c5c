/*
 * Exact decimal arithmetic with two mantissa forms: an inline 64-bit integer, and a shared GMP
 * integer for values outside that range. Each freshly computed mantissa is built through
 * makeSmall, fromWide or fromBig. These strip trailing fraction zeros, enforce the 64-position
 * limit and pick the inline form whenever it fits, so equal values always end up with equal
 * representations. The public operations try a 64/128-bit fast path using the kPow10 table. They
 * fall back to the GMP routines in Ops when an operand is big or a scale shift reaches 19 places.
 * All rounding is half towards +infinity, computed as a floor of the value shifted by half a unit.
 */
#include "common/Decimal.h"

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <ostream>

namespace ovidat::common {

namespace {

// __extension__ keeps pedantic builds from warning about the compiler's 128-bit integer types,
// which hold every intermediate of the fast paths.
__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// The inline form holds (kSmallMin, kSmallMax]; kSmallMin itself always goes to the GMP form.
constexpr std::int64_t kSmallMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kSmallMax = std::numeric_limits<std::int64_t>::max();

// 10^0 .. 10^18: the powers of ten that fit a signed 64-bit integer.
constexpr int kFastPowers = 19;
// Built at compile time; 10^18 is the largest power below 2^63, so none of the multiplications
// overflows.
constexpr std::array<std::int64_t, kFastPowers> kPow10 = [] {
    std::array<std::int64_t, kFastPowers> powers{};
    powers[0] = 1;
    for (int i = 1; i < kFastPowers; ++i) powers[i] = powers[i - 1] * 10;
    return powers;
}();

// Texts longer than this are cut in error messages.
constexpr std::size_t kMaxEchoedText = 80;

// INT64_MIN is kept out of the inline form so that negation never overflows.
bool fitsSmall(Int128 value)
{
    // Excluding INT64_MIN means negate() can flip small_ in place without overflow.
    return value > kSmallMin && value <= kSmallMax;
}

// Built-in division truncates towards zero, so a quotient with a nonzero remainder and operands of
// opposite signs is one too high: -7 / 2 gives -3, remainder -1, and the decrement makes it -4.
template <typename T>
T floorDiv(T numerator, T denominator)
{
    T quotient = numerator / denominator;
    if (numerator % denominator != 0 && ((numerator < 0) != (denominator < 0))) --quotient;
    return quotient;
}

// The exponent must be non-negative; every caller passes a difference or negation already known to
// be at least zero.
mpz_class pow10(long exponent)
{
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, static_cast<unsigned long>(exponent));
    return result;
}

// mpz_class has no 128-bit constructor, so the magnitude is fed in as a high and a low 64-bit
// half; negating in unsigned arithmetic keeps the most negative value from overflowing.
mpz_class toMpz(Int128 value)
{
    const bool negative = value < 0;
    const UInt128 magnitude = negative ? UInt128{0} - static_cast<UInt128>(value) : static_cast<UInt128>(value);
    mpz_class result = static_cast<unsigned long>(magnitude >> 64);
    result <<= 64;
    result += static_cast<unsigned long>(magnitude & UInt128{std::numeric_limits<std::uint64_t>::max()});
    if (negative) result = -result;
    return result;
}

// Zero counts as one digit.
int digitCount(std::uint64_t value)
{
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// mpz_sizeinbase in base 10 can report one digit too many, so the count is lowered when the
// magnitude is below 10^(count-1).
int digitCount(const mpz_class& value)
{
    auto count = static_cast<long>(mpz_sizeinbase(value.get_mpz_t(), 10));
    if (count > 1 && mpz_cmpabs(value.get_mpz_t(), pow10(count - 1).get_mpz_t()) < 0) --count;
    return static_cast<int>(count);
}

// Unsigned negation gives the magnitude even for INT64_MIN.
std::uint64_t magnitude(std::int64_t value)
{
    return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// Places the decimal point into the absolute mantissa's digits.
std::string formatDigits(bool negative, std::string digits, int scale)
{
    // Pads with zeros so at least one integer digit remains: digits "5" at scale 3 become "0005",
    // then "0.005"; "12345" at scale 2 becomes "123.45".
    if (scale > 0) {
        const auto fraction = static_cast<std::size_t>(scale);
        if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
        digits.insert(digits.size() - fraction, 1, '.');
    }
    if (negative) digits.insert(0, 1, '-');
    return digits;
}

// The text as shown in a message: cut when long, never inside a UTF-8 sequence.
std::string echoText(std::string_view text)
{
    // text[end] is the first byte left out; stepping back over continuation bytes (10xxxxxx) makes
    // the cut fall at the start of a UTF-8 sequence.
    if (text.size() <= kMaxEchoedText) return std::string(text);
    std::size_t end = kMaxEchoedText;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "...";
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// TooLong is kept apart from Invalid so that fromText can report the digit limit instead of a
// non-number.
enum class ParseStatus { Ok, Invalid, TooLong };

}  // namespace

DecimalError::DecimalError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}

// The factories keep each kind paired with its fixed message, which the header documents as the
// what() text.
DecimalError DecimalError::divisionByZero()
{
    return DecimalError(Kind::DivisionByZero, kDivisionByZeroMessage);
}

DecimalError DecimalError::overflow()
{
    return DecimalError(Kind::Overflow, kOverflowMessage);
}

// The GMP mantissa of a value that does not fit the inline 64-bit form.
struct Decimal::Big {
    // Never zero, and never a value from (INT64_MIN, INT64_MAX], because fromBig makes those
    // inline; held through a shared pointer to const, so copies of a Decimal share it.
    mpz_class mantissa;
};

// The arithmetic itself: the 64/128-bit fast path and the GMP path, both ending
// in the canonical form.
struct Decimal::Ops {
    // makeSmall expects a mantissa other than INT64_MIN and a non-negative scale; fromBig accepts
    // any mantissa and scale.
    static Decimal makeSmall(std::int64_t mantissa, int scale);
    static Decimal fromWide(Int128 mantissa, int scale);
    static Decimal fromBig(mpz_class mantissa, long scale);
    static mpz_class mantissa(const Decimal& value);

    static ParseStatus parse(std::string_view text, Decimal& result);
    static Decimal add(const Decimal& a, const Decimal& b, bool subtract);
    static Decimal addSlow(const Decimal& a, const Decimal& b, bool subtract);
    static std::strong_ordering compareSlow(const Decimal& a, const Decimal& b);
    static Decimal divideFast(const Decimal& a, const Decimal& b, int exponent, int places);
    static Decimal divideSlow(const Decimal& a, const Decimal& b, long exponent, int places);
    static Decimal divideExact(const Decimal& a, const Decimal& b);
    static Decimal roundSlow(const Decimal& value, long drop, int places);
    static Decimal roundExact(mpz_class mantissa, long scale, int places);
    static Decimal addRounded(const Decimal& a, const Decimal& b, bool subtract, int places);
    static Decimal integerPart(const Decimal& value, bool towardsMinusInfinity);
};

// Zero returns the default value, so zero always has scale 0 whatever scale was asked for.
// Stripping turns 2500 at scale 3 into 25 at scale 1 (2.5). Only the scale needs checking, since
// an int64 has at most 19 digits.
Decimal Decimal::Ops::makeSmall(std::int64_t mantissa, int scale)
{
    Decimal result;
    if (mantissa == 0) return result;
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    if (scale > kMaxDigits) throw DecimalError::overflow();
    result.small_ = mantissa;
    result.scale_ = scale;
    return result;
}

Decimal Decimal::Ops::fromWide(Int128 mantissa, int scale)
{
    if (fitsSmall(mantissa)) return makeSmall(static_cast<std::int64_t>(mantissa), scale);
    return fromBig(toMpz(mantissa), scale);
}

// Any scale: a negative one multiplies the mantissa out.
Decimal Decimal::Ops::fromBig(mpz_class mantissa, long scale)
{
    if (mantissa == 0) return Decimal{};
    if (scale < 0) {
        mantissa *= pow10(-scale);
        scale = 0;
    }
    while (scale > 0 && mpz_divisible_ui_p(mantissa.get_mpz_t(), 10) != 0) {
        mpz_divexact_ui(mantissa.get_mpz_t(), mantissa.get_mpz_t(), 10);
        --scale;
    }
    if (scale > kMaxDigits) throw DecimalError::overflow();
    // INT64_MIN fits a long but is excluded, keeping the inline invariant.
    if (mpz_fits_slong_p(mantissa.get_mpz_t()) != 0 && mantissa.get_si() != kSmallMin) {
        return makeSmall(mantissa.get_si(), static_cast<int>(scale));
    }
    if (digitCount(mantissa) > kMaxDigits) throw DecimalError::overflow();
    Decimal result;
    result.scale_ = static_cast<std::int32_t>(scale);
    result.big_ = std::make_shared<const Big>(Big{std::move(mantissa)});
    return result;
}

// A copy in either form, for the GMP routines.
mpz_class Decimal::Ops::mantissa(const Decimal& value)
{
    if (value.big_) return value.big_->mantissa;
    return mpz_class(static_cast<long>(value.small_));
}

// Accepts an optional sign, digits, an optional "." and more digits, needing a digit on at least
// one side. "-00120.500" keeps integer digits "120" and fraction digits "5", total 4, scale 1,
// giving mantissa -1205, i.e. -120.5.
ParseStatus Decimal::Ops::parse(std::string_view text, Decimal& result)
{
    std::size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++pos;
    std::size_t intBegin = pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    const std::size_t intEnd = pos;
    std::size_t fracBegin = pos;
    if (pos < text.size() && text[pos] == '.') fracBegin = ++pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    std::size_t fracEnd = pos;
    // Leftover characters such as a space or an exponent ("1e5") make it invalid, as do "", "+",
    // "-" and ".".
    if (pos != text.size() || (intEnd == intBegin && fracEnd == fracBegin)) return ParseStatus::Invalid;

    while (intBegin < intEnd && text[intBegin] == '0') ++intBegin;
    while (fracEnd > fracBegin && text[fracEnd - 1] == '0') --fracEnd;
    const std::string_view intDigits = text.substr(intBegin, intEnd - intBegin);
    const std::string_view fracDigits = text.substr(fracBegin, fracEnd - fracBegin);
    const std::size_t total = intDigits.size() + fracDigits.size();
    // Leading zeros of the fraction are counted, so "0.0001" takes 4 positions, matching the scale
    // it will have.
    if (total > static_cast<std::size_t>(kMaxDigits)) return ParseStatus::TooLong;
    const int scale = static_cast<int>(fracDigits.size());

    // At most 18 digits stay below 10^18 and are accumulated directly in an int64.
    if (total < kFastPowers) {
        std::int64_t value = 0;
        for (const char c : intDigits) value = value * 10 + (c - '0');
        for (const char c : fracDigits) value = value * 10 + (c - '0');
        result = makeSmall(negative ? -value : value, scale);
    } else {
        // With at least 19 digits the concatenated string is never empty.
        mpz_class value(std::string(intDigits) + std::string(fracDigits), 10);
        result = fromBig(negative ? mpz_class(-value) : value, scale);
    }
    return ParseStatus::Ok;
}

// Scales are aligned by multiplying the mantissa with fewer places: 1.5 + 0.25 is 15 at scale 1
// plus 25 at scale 2, so 150 + 25 = 175 at scale 2, i.e. 1.75. An int64 times 10^18 and the sum of
// two such values stay far inside 128 bits.
Decimal Decimal::Ops::add(const Decimal& a, const Decimal& b, bool subtract)
{
    if (a.big_ || b.big_) return addSlow(a, b, subtract);
    Int128 left = a.small_;
    Int128 right = subtract ? -Int128{b.small_} : Int128{b.small_};
    int scale = a.scale_;
    if (a.scale_ != b.scale_) {
        const int shift = std::abs(a.scale_ - b.scale_);
        if (shift >= kFastPowers) return addSlow(a, b, subtract);
        if (a.scale_ < b.scale_) {
            left *= kPow10[static_cast<std::size_t>(shift)];
            scale = b.scale_;
        } else {
            right *= kPow10[static_cast<std::size_t>(shift)];
        }
    }
    return fromWide(left + right, scale);
}

// The exact result still has to pass fromBig's scale and digit limits, otherwise Overflow.
Decimal Decimal::Ops::addSlow(const Decimal& a, const Decimal& b, bool subtract)
{
    const int scale = std::max(a.scale_, b.scale_);
    mpz_class left = mantissa(a);
    mpz_class right = mantissa(b);
    if (a.scale_ < scale) left *= pow10(scale - a.scale_);
    if (b.scale_ < scale) right *= pow10(scale - b.scale_);
    if (subtract) return fromBig(left - right, scale);
    return fromBig(left + right, scale);
}

// Different signs decide at once without aligning; a big value's sign is never 0.
std::strong_ordering Decimal::Ops::compareSlow(const Decimal& a, const Decimal& b)
{
    const int signA = a.sign();
    const int signB = b.sign();
    if (signA != signB) return signA <=> signB;
    const int scale = std::max(a.scale_, b.scale_);
    mpz_class left = mantissa(a);
    mpz_class right = mantissa(b);
    if (a.scale_ < scale) left *= pow10(scale - a.scale_);
    if (b.scale_ < scale) right *= pow10(scale - b.scale_);
    return cmp(left, right) <=> 0;
}

// Both inline, |exponent| < 19 and places >= 0: 128-bit integers hold every step.
Decimal Decimal::Ops::divideFast(const Decimal& a, const Decimal& b, int exponent, int places)
{
    Int128 numerator = a.small_;
    Int128 denominator = b.small_;
    if (exponent >= 0) {
        numerator *= kPow10[static_cast<std::size_t>(exponent)];
    } else {
        denominator *= kPow10[static_cast<std::size_t>(-exponent)];
    }
    // Making the denominator positive lets floorDiv give the floor of the true quotient.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // floor(n / d + 1/2) = floor((2n + d) / 2d): halves go upwards.
    return fromWide(floorDiv<Int128>(2 * numerator + denominator, 2 * denominator), places);
}

// The same computation as divideFast in GMP; fromBig also accepts the negative places that
// divideFast cannot.
Decimal Decimal::Ops::divideSlow(const Decimal& a, const Decimal& b, long exponent, int places)
{
    mpz_class numerator = mantissa(a);
    mpz_class denominator = mantissa(b);
    if (exponent >= 0) {
        numerator *= pow10(exponent);
    } else {
        denominator *= pow10(-exponent);
    }
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    mpz_class quotient;
    const mpz_class twiceNumerator = 2 * numerator + denominator;
    const mpz_class twiceDenominator = 2 * denominator;
    mpz_fdiv_q(quotient.get_mpz_t(), twiceNumerator.get_mpz_t(), twiceDenominator.get_mpz_t());
    return fromBig(std::move(quotient), places);
}

// More places than the type holds: only a quotient that ends within them is representable.
Decimal Decimal::Ops::divideExact(const Decimal& a, const Decimal& b)
{
    // b.scale - a.scale + 64 is never negative because a.scale is at most 64. For 1/4 the
    // numerator is 10^64, which 4 divides, giving 25 * 10^62 at scale 64, which fromBig reduces to
    // 0.25; 1/3 raises Overflow.
    mpz_class numerator = mantissa(a) * pow10(b.scale_ - a.scale_ + kMaxDigits);
    const mpz_class denominator = mantissa(b);
    if (mpz_divisible_p(numerator.get_mpz_t(), denominator.get_mpz_t()) == 0) throw DecimalError::overflow();
    mpz_divexact(numerator.get_mpz_t(), numerator.get_mpz_t(), denominator.get_mpz_t());
    return fromBig(std::move(numerator), kMaxDigits);
}

// drop is at least 1, so the divisor is even and half of it is exact; -2.5 with drop 1 gives
// floor((-25 + 5) / 10) = -2. A negative places is multiplied out by fromBig.
Decimal Decimal::Ops::roundSlow(const Decimal& value, long drop, int places)
{
    const mpz_class divisor = pow10(drop);
    const mpz_class shifted = mantissa(value) + divisor / 2;
    mpz_class quotient;
    mpz_fdiv_q(quotient.get_mpz_t(), shifted.get_mpz_t(), divisor.get_mpz_t());
    return fromBig(std::move(quotient), places);
}

// mantissa * 10^-scale of any size rounded half upwards to `places` places; only the
// rounded value has to fit the type.
Decimal Decimal::Ops::roundExact(mpz_class mantissa, long scale, int places)
{
    if (scale > places) {
        const mpz_class divisor = pow10(scale - places);
        mantissa += divisor / 2;
        mpz_fdiv_q(mantissa.get_mpz_t(), mantissa.get_mpz_t(), divisor.get_mpz_t());
        scale = places;
    }
    return fromBig(std::move(mantissa), scale);
}

Decimal Decimal::Ops::addRounded(const Decimal& a, const Decimal& b, bool subtract, int places)
{
    // Negative places are clamped to 0, so these operations never round to tens or hundreds.
    places = std::max(places, 0);
    // Inline operands: the exact sum has at most 40 digits and kMaxDigits places, so it fits.
    if (!a.big_ && !b.big_ && std::abs(a.scale_ - b.scale_) < kFastPowers) return add(a, b, subtract).roundTo(places);
    const int scale = std::max(a.scale_, b.scale_);
    mpz_class left = mantissa(a);
    mpz_class right = mantissa(b);
    if (a.scale_ < scale) left *= pow10(scale - a.scale_);
    if (b.scale_ < scale) right *= pow10(scale - b.scale_);
    return roundExact(subtract ? mpz_class(left - right) : mpz_class(left + right), scale, places);
}

// Example with -2.5 (inline -25, scale 1): floor gives floorDiv(-25, 10) = -3, truncation -25 / 10
// = -2.
Decimal Decimal::Ops::integerPart(const Decimal& value, bool towardsMinusInfinity)
{
    if (value.scale_ == 0) return value;
    if (!value.big_ && value.scale_ < kFastPowers) {
        const std::int64_t divisor = kPow10[static_cast<std::size_t>(value.scale_)];
        const std::int64_t quotient = towardsMinusInfinity ? floorDiv(value.small_, divisor) : value.small_ / divisor;
        return makeSmall(quotient, 0);
    }
    const mpz_class divisor = pow10(value.scale_);
    const mpz_class numerator = mantissa(value);
    mpz_class quotient;
    if (towardsMinusInfinity) {
        mpz_fdiv_q(quotient.get_mpz_t(), numerator.get_mpz_t(), divisor.get_mpz_t());
    } else {
        mpz_tdiv_q(quotient.get_mpz_t(), numerator.get_mpz_t(), divisor.get_mpz_t());
    }
    return fromBig(std::move(quotient), 0);
}

Decimal Decimal::fromInt(std::int64_t value)
{
    // INT64_MIN is not allowed inline, so it takes the GMP form.
    if (value == kSmallMin) return Ops::fromBig(mpz_class(static_cast<long>(value)), 0);
    return Ops::makeSmall(value, 0);
}

// Both Invalid and TooLong become an empty result.
std::optional<Decimal> Decimal::parse(std::string_view text)
{
    Decimal result;
    if (Ops::parse(text, result) != ParseStatus::Ok) return std::nullopt;
    return result;
}

// Both messages quote the text through echoText, so a long input is cut to 80 bytes; TooLong also
// names kMaxDigits.
Decimal Decimal::fromText(std::string_view text)
{
    Decimal result;
    switch (Ops::parse(text, result)) {
        case ParseStatus::Ok:
            return result;
        case ParseStatus::TooLong:
            throw DecimalError(DecimalError::Kind::InvalidText, "Число \"" + echoText(text) + "\" содержит более " +
                                                                    std::to_string(kMaxDigits) + " значащих цифр");
        case ParseStatus::Invalid:
            break;
    }
    throw DecimalError(DecimalError::Kind::InvalidText, "Значение \"" + echoText(text) + "\" не является числом");
}

std::string Decimal::toString() const
{
    if (big_) {
        const mpz_class absolute = ::abs(big_->mantissa);
        return formatDigits(sgn(big_->mantissa) < 0, absolute.get_str(10), scale_);
    }
    // 24 bytes hold the 20 digits of any 64-bit magnitude.
    std::array<char, 24> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude(small_)).ptr;
    return formatDigits(small_ < 0, std::string(buffer.data(), end), scale_);
}

// Canonical form makes scale 0 mean integral. A big mantissa that fits a long can only be
// INT64_MIN, since fromBig keeps every other such value inline.
std::optional<std::int64_t> Decimal::toInt64() const
{
    if (scale_ != 0) return std::nullopt;
    if (!big_) return small_;
    if (mpz_fits_slong_p(big_->mantissa.get_mpz_t()) != 0) return big_->mantissa.get_si();
    return std::nullopt;
}

int Decimal::sign() const
{
    if (big_) return sgn(big_->mantissa) < 0 ? -1 : 1;
    return (small_ > 0) - (small_ < 0);
}

// The scale term covers values below 1: 0.005 has a one-digit mantissa 5 but scale 3, so precision
// 3; 123.45 has mantissa 12345, so 5.
int Decimal::precision() const
{
    if (isZero()) return 1;
    const int mantissaDigits = big_ ? digitCount(big_->mantissa) : digitCount(magnitude(small_));
    return std::max(mantissaDigits, scale_);
}

// An inline negation cannot overflow and keeps the canonical form; a big mantissa is rebuilt
// through fromBig so that -INT64_MIN and INT64_MIN each land in the right form.
Decimal Decimal::negate() const
{
    if (big_) return Ops::fromBig(-big_->mantissa, scale_);
    Decimal result = *this;
    result.small_ = -small_;
    return result;
}

Decimal Decimal::abs() const
{
    return sign() < 0 ? negate() : *this;
}

// 2.345 to 2 places: mantissa 2345, drop 1, shifted 2350, quotient 235, giving 2.35. 1250 to -2
// places: drop 2, shifted 1300, quotient 13, multiplied back to 1300.
Decimal Decimal::roundTo(int places) const
{
    if (places >= scale_) return *this;
    const long drop = static_cast<long>(scale_) - places;
    // |mantissa| < 10^64, so a shift by 65 or more places leaves less than a half.
    if (drop > kMaxDigits) return Decimal{};
    if (big_ || drop >= kFastPowers) return Ops::roundSlow(*this, drop, places);
    const std::int64_t divisor = kPow10[static_cast<std::size_t>(drop)];
    std::int64_t shifted = 0;
    // If adding half the divisor would overflow int64, the GMP path repeats the rounding exactly.
    if (__builtin_add_overflow(small_, divisor / 2, &shifted)) return Ops::roundSlow(*this, drop, places);
    const std::int64_t quotient = floorDiv(shifted, divisor);
    // The quotient is smaller in magnitude than small_ because the divisor is at least 10, so it
    // is never INT64_MIN.
    if (places >= 0) return Ops::makeSmall(quotient, places);
    // drop < 19 and scale >= 0, so -places < 19 as well.
    return Ops::fromWide(Int128{quotient} * kPow10[static_cast<std::size_t>(-places)], 0);
}

Decimal Decimal::floor() const
{
    return Ops::integerPart(*this, true);
}

Decimal Decimal::truncate() const
{
    return Ops::integerPart(*this, false);
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int places)
{
    if (b.isZero()) throw DecimalError::divisionByZero();
    if (a.isZero()) return Decimal{};
    if (places > kMaxDigits) return Ops::divideExact(a, b);
    // ma / mb * 10^exponent is the result's mantissa at scale places (see divideFast).
    const long exponent = static_cast<long>(b.scale_) - a.scale_ + places;
    // The scaled quotient |a| * 10^exponent / |b| is below 10^64 * 10^exponent: under 1/100 here.
    if (exponent < -(kMaxDigits + 1)) return Decimal{};
    // Negative places must take divideSlow, because only fromBig multiplies out a negative scale;
    // makeSmall does not.
    if (!a.big_ && !b.big_ && places >= 0 && exponent > -kFastPowers && exponent < kFastPowers) {
        return Ops::divideFast(a, b, static_cast<int>(exponent), places);
    }
    return Ops::divideSlow(a, b, exponent, places);
}

Decimal Decimal::addRounded(const Decimal& a, const Decimal& b, int places)
{
    return Ops::addRounded(a, b, false, places);
}

Decimal Decimal::subtractRounded(const Decimal& a, const Decimal& b, int places)
{
    return Ops::addRounded(a, b, true, places);
}

// The exact product has scale a.scale + b.scale; both are at most 64, so the sum fits easily in a
// long.
Decimal Decimal::multiplyRounded(const Decimal& a, const Decimal& b, int places)
{
    places = std::max(places, 0);
    const long scale = static_cast<long>(a.scale_) + b.scale_;
    // Inline operands within kMaxDigits places: the exact product (at most 38 digits) fits.
    if (!a.big_ && !b.big_ && scale <= kMaxDigits) return (a * b).roundTo(places);
    // The product is rounded before any limit check, so a product with too many places can still
    // yield a representable result.
    return Ops::roundExact(Ops::mantissa(a) * Ops::mantissa(b), scale, places);
}

// Exact: throws Overflow when the sum needs more than 64 positions.
Decimal operator+(const Decimal& a, const Decimal& b)
{
    return Decimal::Ops::add(a, b, false);
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    return Decimal::Ops::add(a, b, true);
}

// Two int64 factors give a product below 2^126, so the 128-bit multiplication cannot overflow. The
// scale may reach 128 and is reduced or rejected by the constructors.
Decimal operator*(const Decimal& a, const Decimal& b)
{
    if (!a.big_ && !b.big_) return Decimal::Ops::fromWide(Int128{a.small_} * b.small_, a.scale_ + b.scale_);
    return Decimal::Ops::fromBig(Decimal::Ops::mantissa(a) * Decimal::Ops::mantissa(b), a.scale_ + b.scale_);
}

bool operator==(const Decimal& a, const Decimal& b)
{
    // The canonical form makes equal values equal in representation.
    if (!a.big_ && !b.big_) return a.small_ == b.small_ && a.scale_ == b.scale_;
    // One side inline and one big can never be equal, because the form is determined by the value.
    if (!a.big_ || !b.big_) return false;
    return a.scale_ == b.scale_ && a.big_->mantissa == b.big_->mantissa;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    if (a.big_ || b.big_) return Decimal::Ops::compareSlow(a, b);
    // Equal scales compare mantissas directly.
    if (a.scale_ == b.scale_) return a.small_ <=> b.small_;
    const int shift = std::abs(a.scale_ - b.scale_);
    // A shift of 19 or more would overflow the 128-bit alignment.
    if (shift >= kFastPowers) return Decimal::Ops::compareSlow(a, b);
    Int128 left = a.small_;
    Int128 right = b.small_;
    if (a.scale_ < b.scale_) {
        left *= kPow10[static_cast<std::size_t>(shift)];
    } else {
        right *= kPow10[static_cast<std::size_t>(shift)];
    }
    if (left < right) return std::strong_ordering::less;
    return left > right ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::ostream& operator<<(std::ostream& out, const Decimal& value)
{
    return out << value.toString();
}

}  // namespace ovidat::common
