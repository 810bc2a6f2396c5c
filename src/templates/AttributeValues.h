#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "templates/TemplateDatasets.h"

// Conversions of template attribute texts into dataset field values.
namespace ovidat::templates {

// Floor of the numeric value of an attribute text (surrounding blanks allowed,
// decimal fraction and exponent accepted); nothing for an empty text, a text that
// is not a number or a value outside 64 bits.
std::optional<std::int64_t> floorOfNumber(std::string_view text);

// An identifier field (i8): the floor of its numeric value, empty when absent or not a number.
std::int64_t toId(std::string_view text);

// A number or flag field (i4, i2): empty also when the value does not fit the type.
template <class T>
T toNumber(std::string_view text)
{
    const auto value = floorOfNumber(text);
    if (!value || *value <= kEmpty<T> || *value > std::numeric_limits<T>::max()) return kEmpty<T>;
    return static_cast<T>(*value);
}

// A date field: eight digits year, month, day ("20240131"); "2024-01-31" is accepted too.
// Empty (Date{}) when absent or not a valid calendar date.
Date toDate(std::string_view text);

// The identifier as every reader sees it: the value when greater than 0, else -1.
constexpr std::int64_t idOrNone(std::int64_t value)
{
    return value > 0 ? value : -1;
}

// A count or number as readers see it: the value when greater than 0, else -1.
template <class T>
constexpr std::int32_t numberOrNone(T value)
{
    return value > 0 ? static_cast<std::int32_t>(value) : -1;
}

}  // namespace ovidat::templates
