#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/Errors.h"

// Field conventions shared by the report datasets and the report document.
namespace ovidat::reports {

// The NULL of an integer field: the smallest value of its type.
template <class T>
inline constexpr T kNull = std::numeric_limits<T>::min();

template <class T>
constexpr bool isNull(T value)
{
    return value == kNull<T>;
}

// An integer field as a reader of identifiers sees it: -1 for NULL.
constexpr std::int64_t idOrMinusOne(std::int64_t value)
{
    return isNull(value) ? -1 : value;
}

// The text of zero; a cell whose value text equals it is never stored.
inline constexpr std::string_view kZeroText = "0";

// A stored report document whose content cannot be taken into the report datasets.
class ReportFormatError : public Error {
public:
    using Error::Error;
};

// A whole decimal integer (optional sign, digits only); nothing for any other text.
std::optional<std::int64_t> parseInteger(std::string_view text);

// Decimal text of an integer.
std::string integerText(std::int64_t value);

}  // namespace ovidat::reports
