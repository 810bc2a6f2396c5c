#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/Errors.h"

// The check of an imported value against the number format of its cell.
namespace ovidat::reports {

// A number format that cannot be read (absent, or its parts are not numbers).
class CellFormatError : public Error {
public:
    using Error::Error;
};

// A number format: "+" forbids negative values, the integer part is the count
// of integer characters allowed, the fraction digits the count of decimals.
// A format without "." (or with nothing after it) allows no decimals: "+12"
// is twelve integer characters, not negative. "-1" is the mark of an absent
// format and, like an empty text, cannot be read.
struct NumberFormat {
    bool nonNegative = false;
    long long integerChars = 0;
    long long decimals = 0;

    // Raises CellFormatError for a format that cannot be read.
    static NumberFormat parse(std::string_view format);
};

// Checks a normalised value text (TCsvRowParser::NormaliseValue) against a format.
// Empty when the value fits; otherwise the reason, to which the protocol appends
// ", строка исключена из обработки". A sign counts as an integer character.
std::string checkValueFormat(std::string_view value, std::string_view format);

// checkValueFormat for many values: each format text is read once (a template has
// only a few), so checking a value costs a scan of its text.
class ValueFormatChecker {
public:
    std::string check(std::string_view value, std::string_view format);

private:
    struct Format {
        std::string text;
        NumberFormat parsed;
        std::string failure;  // the reason when the text cannot be read
    };
    const Format& formatOf(std::string_view text);

    static constexpr std::size_t kKeptFormats = 64;
    std::vector<Format> formats_;
    Format uncached_;
};

inline constexpr const char* kNotANumber = "в поле значения должно находиться число";
inline constexpr const char* kNegativeNotAllowed = "формат ячейки требует неотрицательное значение";

}  // namespace ovidat::reports
