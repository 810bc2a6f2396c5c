/*
 * Reads cell number formats into a sign rule, an integer-character limit and a decimal limit, and
 * checks normalised value texts against them. ValueFormatChecker keeps up to 64 formats by their
 * text, each with its parsed limits or the message of a failed parse, so a listed format is never
 * parsed again. Past that limit the latest unlisted format sits in one spare slot and is parsed
 * again whenever another format displaces it.
 */
#include "reports/csv/ValueFormatCheck.h"

#include <algorithm>
#include <charconv>

#include "common/Decimal.h"
#include "reports/csv/DecimalText.h"
#include "reports/csv/ErrorClassName.h"
#include "reports/csv/TextEncoding.h"

namespace ovidat::reports {

namespace {

// The message tells an absent format (empty or "-1") apart from one that is not a number.
[[noreturn]] void unreadable(std::string_view format)
{
    if (format.empty() || format == "-1") throw CellFormatError("формат ячейки не задан");
    throw CellFormatError("формат ячейки \"" + std::string(format) + "\" не является числом");
}

// The count is the absolute value of the integer part, rounded down; the format is unreadable when
// the part does not parse or toInt64 gives nothing.
long long integerCharsOf(std::string_view part, std::string_view format)
{
    const auto number = common::Decimal::parse(part);
    if (!number) unreadable(format);
    const auto whole = number->abs().floor().toInt64();
    if (!whole) unreadable(format);
    return *whole;
}

long long decimalsOf(std::string_view part, std::string_view format)
{
    // Nothing after the dot means no decimals, so "12." allows 0.
    if (part.empty()) return 0;
    long long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars must consume the whole part and the value may not be negative, so any sign, space
    // or trailing text makes the format unreadable.
    if (error != std::errc() || end != part.data() + part.size() || value < 0) unreadable(format);
    return value;
}

}  // namespace

NumberFormat NumberFormat::parse(std::string_view format)
{
    if (format.empty() || format == "-1") unreadable(format);
    NumberFormat result;
    // Only the first character decides the sign rule; that character stays in the text passed to
    // integerCharsOf.
    result.nonNegative = format.front() == '+';
    const std::size_t dot = format.find('.');
    result.integerChars = integerCharsOf(format.substr(0, dot), format);
    // E.g. "12.3" gives 12 integer characters and 3 decimals; "12" gives 0 decimals.
    result.decimals = dot == std::string_view::npos ? 0 : decimalsOf(format.substr(dot + 1), format);
    return result;
}

std::string checkValueFormat(std::string_view value, std::string_view format)
{
    // A fresh checker parses the format on every call; callers checking many values keep one
    // ValueFormatChecker.
    ValueFormatChecker checker;
    return checker.check(value, format);
}

const ValueFormatChecker::Format& ValueFormatChecker::formatOf(std::string_view text)
{
    // Linear search by text over at most 64 entries.
    for (const Format& known : formats_)
        if (sameShortText(known.text, text)) return known;
    Format format;
    format.text = text;
    try {
        format.parsed = NumberFormat::parse(text);
    } catch (const std::exception& error) {
        format.failure =
            "при проверке формата произошла непредвиденная ошибка (" + errorClassName(error) + "): " + error.what();
    }
    if (formats_.size() < kKeptFormats) return formats_.emplace_back(std::move(format));
    // The returned reference to the spare slot is valid only until the next formatOf call.
    uncached_ = std::move(format);
    return uncached_;
}

std::string ValueFormatChecker::check(std::string_view value, std::string_view format)
{
    const auto number = DecimalText::scan(value);
    if (!number) return kNotANumber;
    // The sign rule reads the raw format text before the format is parsed, so a nonzero negative
    // value is refused under "+" even when the rest of the format is unreadable; negative zero
    // passes.
    if (!format.empty() && format.front() == '+' && number->negative && !number->isZero()) return kNegativeNotAllowed;
    const Format& allowedFormat = formatOf(format);
    if (!allowedFormat.failure.empty()) return allowedFormat.failure;
    const NumberFormat& allowed = allowedFormat.parsed;
    const std::size_t dot = value.find('.');
    // Characters are counted on the text, so a sign counts toward the limit: "-12.50" has 3
    // integer characters and 2 decimals; min turns npos into the whole length.
    const auto integerChars = static_cast<long long>(std::min(dot, value.size()));
    const auto decimals = static_cast<long long>(dot == std::string_view::npos ? 0 : value.size() - dot - 1);
    if (integerChars > allowed.integerChars)
        return "нарушен формат значения: целая часть числа не должна превышать " +
               std::to_string(allowed.integerChars) + " знаков";
    if (decimals > allowed.decimals) {
        if (allowed.decimals == 0) return "нарушен формат значения: число должно быть целым";
        return "нарушен формат значения: дробная часть числа не должна превышать " + std::to_string(allowed.decimals) +
               " знаков";
    }
    return {};
}

}  // namespace ovidat::reports
