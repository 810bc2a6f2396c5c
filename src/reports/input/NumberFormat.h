#pragma once

#include <string>
#include <string_view>

// The number formats of units of measure ("9.4", "+12.2", "-6") as the input table uses
// them: edit mask, validation of a typed value and its display text.
namespace ovidat::reports {

inline constexpr const char* kNumberError = "Ошибка числа";
// Why a typed text does not fit the cell's format (FormatRefusal).
inline constexpr const char* kNotANumber = "В ячейку вводится число: допустимы цифры, знак \"-\" и десятичный разделитель.";
inline constexpr const char* kMustBeNonNegative = "Формат ячейки требует неотрицательное значение.";
inline constexpr const char* kMustBeNegative = "Формат ячейки требует отрицательное значение.";
inline constexpr const char* kTooManyIntegerDigits = "Целая часть числа не должна превышать %d знаков.";
inline constexpr const char* kMustBeInteger = "Число должно быть целым.";
inline constexpr const char* kTooManyDecimals = "Дробная часть числа не должна превышать %d знаков.";

enum class TSignRule { Any, NonNegative, Negative };

struct TNumberFormat {
    int IntegerDigits = 0;  // I: the integer part of the format, sign dropped
    int Decimals = 0;       // D: the digits after the "." read as an integer
    TSignRule Sign = TSignRule::Any;
    bool Empty = true;  // the format text was empty
};

// Reads a format text; a text that is not a number gives I = 0, D still read from the
// digits after the point.
TNumberFormat ParseNumberFormat(std::string_view format);

// The regular expression (ECMAScript) that the whole typed text must match.
std::string EditMask(std::string_view format);
// True when the typed text matches the format's mask.
bool MatchesEditMask(std::string_view format, std::string_view text);
// The typed text with every "," as "." (both are the decimal separator in value cells).
std::string DecimalPointText(std::string_view text);
// Why the text does not fit the format (one of the messages above), empty when it does.
std::string FormatRefusal(std::string_view format, std::string_view text);

// The value a cell takes when its editor is left: one trailing "." removed, converted to
// the canonical decimal text ("" becomes "0"); a text that is not a number gives
// kNumberError.
std::string NormalizeCellValue(std::string_view text);

// The text shown for a stored value: "-0" as "0", "0" empty in a cell that is not
// editable, numbers in fixed point with thousands separators and exactly D decimals
// (I + D significant digits), anything else unchanged.
std::string DisplayCellValue(std::string_view value, std::string_view format, bool editable,
                             std::string_view thousandsSeparator = "\xC2\xA0");

}  // namespace ovidat::reports
