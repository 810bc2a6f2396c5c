#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ovidat::reports {

// The fields of one line of a CSV report file.
//
// Fields are separated by ";" only. A field that begins with a double quote
// runs to the closing quote, a doubled quote inside standing for one quote;
// text between the closing quote and the next ";" is kept after it, and a
// quote that is never closed takes the rest of the line. Every getter trims
// leading and trailing blanks and control characters. Fields without quotes
// are views of the line: the line must outlive their use.
class TCsvRowParser {
public:
    static constexpr std::size_t kFieldCount = 6;
    static constexpr const char* kTooFewFields = "недостаточно значений в строке";

    // Splits the line; false with kTooFewFields when it has fewer than six fields.
    bool parseCsvRow(std::string_view row, std::string& erroMessage);

    std::string_view GetNumberDtable() const { return field(0); }
    std::string_view GetNumberDgp() const { return field(1); }
    std::string_view GetCodeDrow() const { return field(2); }
    std::string_view GetCodeRef() const { return field(3); }
    // The unit code without its leading zeros ("006" -> "6", "000" -> "").
    std::string_view GetCodeUom() const;
    // The value in its normalised form (NormaliseValue).
    std::string GetValue() const { return NormaliseValue(field(5)); }

    // Count of fields of the last line split.
    std::size_t FieldCount() const { return count_; }
    // A field of the last line split, trimmed; empty beyond the fields read.
    std::string_view field(std::size_t index) const;

    // A number text in its shortest exact form ("12.500" -> "12.5", "7.0" -> "7",
    // ".000" -> "0", "0120" -> "120", "-0" -> "0"); an empty value is "0". A text
    // that is not a decimal number only loses the trailing zeros of a fraction and
    // then a "." left at the end, so the check of the value can name it.
    static std::string NormaliseValue(std::string_view value);
    // The text without leading and trailing characters up to the blank (U+0020).
    static std::string_view Trim(std::string_view text);

private:
    std::size_t splitQuoted(std::string_view row, std::size_t at, std::string& field) const;

    std::array<std::string_view, kFieldCount> fields_;  // trimmed
    std::array<std::string, kFieldCount> unquoted_;  // texts of quoted fields; capacity kept between lines
    std::size_t count_ = 0;
};

}  // namespace ovidat::reports
