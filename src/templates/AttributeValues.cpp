/*
 * Converts template attribute texts into integer ids, numbers and dates. floorOfNumber trims
 * blanks and reads the sign, integer digits and an optional fraction itself, so the floor is exact
 * over the whole 64-bit range. Only texts with an exponent go through a double. toId turns a
 * failure into the empty id, and toDate accepts either eight digits or the dashed form and then
 * checks the calendar date.
 */
#include "templates/AttributeValues.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ovidat::templates {

namespace {

std::string_view trimmed(std::string_view text)
{
    // Space, tab, CR and LF are trimmed; an all-blank text gives an empty view.
    constexpr std::string_view blanks = " \t\r\n";
    const auto begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

bool allDigits(std::string_view text)
{
    // An empty text passes, which lets "5." and ".5" through; the caller refuses the case where
    // both parts are empty.
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Texts with an exponent go through a double; fine for the sizes templates use.
std::optional<std::int64_t> floorViaDouble(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text, and a result of infinity or NaN is refused.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    value = std::floor(value);
    // The bound stays below the largest int64 (about 9.22e18), so the cast cannot overflow; values
    // just past it are refused even though they would fit.
    if (value < -9.2e18 || value > 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

}  // namespace

std::optional<std::int64_t> floorOfNumber(std::string_view text)
{
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    if (text.find_first_of("eE") != std::string_view::npos) return floorViaDouble(text);
    const bool negative = text.front() == '-';
    // Only one leading sign is dropped: "+-5" leaves "-5" as digits, which allDigits then refuses.
    std::string_view digits = (negative || text.front() == '+') ? text.substr(1) : text;
    std::string_view fraction;
    if (const auto dot = digits.find('.'); dot != std::string_view::npos) {
        fraction = digits.substr(dot + 1);
        digits = digits.substr(0, dot);
    }
    if ((digits.empty() && fraction.empty()) || !allDigits(digits) || !allDigits(fraction)) return std::nullopt;
    std::int64_t value = 0;
    if (!digits.empty()) {
        // The minus goes back on before parsing so that the most negative 64-bit value, whose
        // magnitude alone overflows, still parses.
        const std::string whole = (negative ? "-" : "") + std::string(digits);
        const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
        if (error != std::errc() || end != whole.data() + whole.size()) return std::nullopt;
    }
    const bool hasFraction = fraction.find_first_not_of('0') != std::string_view::npos;
    // The floor of a negative number with a nonzero fraction is one below its truncated value:
    // "-2.5" reads -2 and becomes -3, and "-.5" becomes -1. "-2.000" stays -2, and a positive
    // fraction is simply dropped ("2.9" gives 2).
    if (negative && hasFraction) {
        // A value already equal to kEmpty is refused rather than decremented.
        if (value == kEmpty<std::int64_t>) return std::nullopt;
        --value;
    }
    return value;
}

std::int64_t toId(std::string_view text)
{
    return floorOfNumber(text).value_or(kEmpty<std::int64_t>);
}

Date toDate(std::string_view text)
{
    text = trimmed(text);
    std::string digits;
    if (text.size() == 8 && allDigits(text)) {
        digits = std::string(text);
    } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        // The digit check runs after the dashes are removed, so "2024-0a-31" is refused; stoi
        // below therefore never sees a sign or a letter.
        digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
        if (!allDigits(digits)) return {};
    } else {
        return {};
    }
    const int year = std::stoi(digits.substr(0, 4));
    const unsigned month = static_cast<unsigned>(std::stoi(digits.substr(4, 2)));
    const unsigned day = static_cast<unsigned>(std::stoi(digits.substr(6, 2)));
    const Date date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    // ok() refuses impossible dates such as month 13 or "20230229", which give Date{}.
    return date.ok() ? date : Date{};
}

}  // namespace ovidat::templates
