#pragma once

#include <string>
#include <string_view>

#include "common/Decimal.h"

namespace ovidat::controls {

class TDisplayMap;

// A value as the protocol shows it: its shortest text, in parentheses when negative.
std::string valueText(const common::Decimal& value);
// The text of left - right for a protocol's difference: exact when the difference fits a
// decimal, otherwise rounded to the result places of an operation (never "переполнение"
// for two values that each fit).
std::string differenceText(const common::Decimal& left, const common::Decimal& right);
// A text from a document shown as a value: in parentheses when it starts with "-".
std::string documentValueText(std::string_view text);
// Replaces "&&" by "И" and "||" by "ИЛИ".
std::string replaceLogicalSigns(std::string text);
// Replaces every occurrence of `from` by `to`.
void replaceAll(std::string& text, std::string_view from, std::string_view to);
// Trims blanks (spaces, tabs, line breaks) at both ends.
std::string trimmed(std::string_view text);

// The text of a formula's PARSED_TEXT with the display texts of its objects and constants
// put in, signs spaced, as the protocol shows it (FValue).
std::string RenderParsedText(std::string_view parsedText, const TDisplayMap& map);

}  // namespace ovidat::controls
