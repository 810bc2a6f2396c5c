/*
 * Reads a cell format such as "+12.3", which is an optional sign rule, then the count of integer
 * digits, then after a point the count of decimals. From it the code derives the regular
 * expression the editor's text must match, the message telling why a text fails, the stored form
 * of a value and its displayed form. MatchesEditMask compiles the expression from EditMask, and
 * FormatRefusal tries that match first, so a text gets a message only when the mask refuses it.
 */
#include "reports/input/NumberFormat.h"

#include <charconv>
#include <regex>
#include <unordered_map>

#include "common/Decimal.h"

namespace ovidat::reports {

namespace {

// Counts above this are capped, so a format of "999" allows 64 digits.
constexpr int kMaxFormatDigits = 64;

// Reads leading digits as an integer (0 when there are none), capped at kMaxFormatDigits.
int readCount(std::string_view text, bool wholeText)
{
    // With wholeText the part must be all digits, otherwise 0. Without it only leading digits are
    // read: "12.3x" gives 12 and 3, while "1a.2" gives 0 and 2. An empty part gives 0.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || (wholeText && end != text.data() + text.size())) return 0;
    return value < 0 ? 0 : std::min(value, kMaxFormatDigits);
}

// Replaces the "%d" of a pattern, in order, by the numbers.
std::string formatted(std::string pattern, int a, int b = 0)
{
    // Missing "%d" leaves the pattern as it is, and a number without a "%d" to replace is ignored.
    for (int value : {a, b}) {
        const std::size_t at = pattern.find("%d");
        if (at == std::string::npos) break;
        pattern.replace(at, 2, std::to_string(value));
    }
    return pattern;
}

}  // namespace

TNumberFormat ParseNumberFormat(std::string_view format)
{
    TNumberFormat result;
    // Empty is set only for an empty string; "+" alone is a format with zero digits and a sign
    // rule.
    result.Empty = format.empty();
    if (!format.empty() && format.front() == '+') {
        result.Sign = TSignRule::NonNegative;
        format.remove_prefix(1);
    } else if (!format.empty() && format.front() == '-') {
        result.Sign = TSignRule::Negative;
        format.remove_prefix(1);
    }
    const std::size_t point = format.find('.');
    result.IntegerDigits = readCount(format.substr(0, point), true);
    if (point != std::string_view::npos) result.Decimals = readCount(format.substr(point + 1), false);
    return result;
}

std::string EditMask(std::string_view format)
{
    const TNumberFormat parsed = ParseNumberFormat(format);
    if (parsed.Empty) return formatted("\\.\\d{0,%d}?", 0);
    const int i = parsed.IntegerDigits;
    const int d = parsed.Decimals;
    std::string number;
    // Example: format "5.2" gives "(\d{1,5}|\d{1,5}\.\d{0,2})?", which accepts "", "12", "12." and
    // "12.34".
    if (d > 0 && i > 0) {
        const std::string digits = formatted("\\d{1,%d}", i);
        number = "(" + digits + "|" + digits + formatted("\\.\\d{0,%d})?", d);
    } else if (d > 0) {
        // With decimals but no integer count, the integer part must be a single 0.
        number = "(0|0" + formatted("\\.\\d{0,%d})?", d);
    } else if (i > 0) {
        // A group made optional as a whole: "\d{1,n}?" would be a lazy quantifier that
        // still demands a digit, and an emptied cell (stored as zero) must be accepted.
        number = formatted("(\\d{1,%d})?", i);
    } else {
        // With neither count, only "0" or an empty text is accepted.
        number = "0?";
    }
    // An emptied cell is accepted whatever the sign rule: it is stored as zero.
    if (parsed.Sign == TSignRule::Negative) return "(\\-" + number + ")?";
    if (parsed.Sign == TSignRule::NonNegative) return number;
    return "\\-?" + number;
}

std::string DecimalPointText(std::string_view text)
{
    std::string result(text);
    // Only commas become points; nothing else in the text is changed.
    for (char& c : result) {
        if (c == ',') c = '.';
    }
    return result;
}

std::string FormatRefusal(std::string_view format, std::string_view text)
{
    if (MatchesEditMask(format, text)) return {};
    const TNumberFormat parsed = ParseNumberFormat(format);
    std::string_view body = text;
    // The checks run in a fixed order: characters, sign, number of points, integer digits, a point
    // where only integers are allowed, then decimals. kNumberError is the fallback. Example with
    // format "3.2": "1234" gets the integer message with 3, "1.234" gets the decimals message with
    // 2, and "1,5" is not a number because a comma fails the character check.
    const bool negative = !body.empty() && body.front() == '-';
    if (negative) body.remove_prefix(1);
    for (const char c : body) {
        if ((c < '0' || c > '9') && c != '.') return kNotANumber;
    }
    if (negative && parsed.Sign == TSignRule::NonNegative) return kMustBeNonNegative;
    if (!negative && parsed.Sign == TSignRule::Negative) return kMustBeNegative;
    const std::size_t point = body.find('.');
    if (point != body.rfind('.')) return kNotANumber;
    const bool hasPoint = point != std::string_view::npos;
    const std::size_t integerDigits = hasPoint ? point : body.size();
    const std::size_t decimals = hasPoint ? body.size() - point - 1 : 0;
    // An integer count of 0 puts no limit on integer digits here.
    if (parsed.IntegerDigits > 0 && integerDigits > static_cast<std::size_t>(parsed.IntegerDigits))
        return formatted(kTooManyIntegerDigits, parsed.IntegerDigits);
    if (hasPoint && parsed.Decimals == 0) return kMustBeInteger;
    if (decimals > static_cast<std::size_t>(parsed.Decimals)) return formatted(kTooManyDecimals, parsed.Decimals);
    return kNumberError;
}

bool MatchesEditMask(std::string_view format, std::string_view text)
{
    // Few distinct formats exist in a template: keep their compiled expressions.
    thread_local std::unordered_map<std::string, std::regex> compiled;
    // The cache is per thread and keyed by the format text. Each distinct format is compiled once
    // and then kept.
    auto it = compiled.find(std::string(format));
    if (it == compiled.end()) it = compiled.emplace(std::string(format), std::regex(EditMask(format))).first;
    return std::regex_match(text.begin(), text.end(), it->second);
}

std::string NormalizeCellValue(std::string_view text)
{
    // One trailing point is dropped, so "12." is stored as "12" and "." becomes "0". An empty text
    // is stored as "0", and a text that does not parse becomes kNumberError.
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    if (text.empty()) return "0";
    const auto value = common::Decimal::parse(text);
    return value ? value->toString() : std::string(kNumberError);
}

namespace {

std::string groupThousands(std::string_view digits, std::string_view separator)
{
    std::string result;
    result.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it:
        // "1234567" becomes "1 234 567" with a space separator.
        if (i > 0 && (digits.size() - i) % 3 == 0) result += separator;
        result += digits[i];
    }
    return result;
}

}  // namespace

std::string DisplayCellValue(std::string_view value, std::string_view format, bool editable,
                             std::string_view thousandsSeparator)
{
    if (value.empty()) return {};
    const auto number = common::Decimal::parse(value);
    if (!number) return std::string(value);
    // Zero is shown as "0" in editable cells and as blank in the others.
    if (number->isZero()) return editable ? "0" : "";
    const int decimals = ParseNumberFormat(format).Decimals;
    const common::Decimal rounded = number->roundTo(decimals);
    const std::string text = rounded.abs().toString();
    const std::size_t point = text.find('.');
    // The sign is written apart from the digits, so grouping works on the absolute value alone.
    std::string result = rounded.sign() < 0 ? "-" : "";
    result += groupThousands(std::string_view(text).substr(0, point), thousandsSeparator);
    if (decimals > 0) {
        std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
        // The fraction is padded with zeros to the format's decimals: 2.5 with format "5.2" shows
        // as "2.50". With 0 decimals no fraction is shown.
        fraction.resize(static_cast<std::size_t>(decimals), '0');
        result += "." + fraction;
    }
    return result;
}

}  // namespace ovidat::reports
