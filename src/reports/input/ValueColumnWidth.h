#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a value column of the input table must be wide enough to show.
namespace ovidat::reports {

class TInputTable;

// The widest text a cell of the format can show: every integer digit and every decimal
// taken, with the thousands separators and a minus sign unless the format forbids one
// ("9.4" gives "-999 999 999.9999"). Empty for an empty format or one that allows no digit.
std::string WidestCellText(std::string_view format, std::string_view thousandsSeparator = "\xC2\xA0");

// The widest texts of the formats met in a value column (the graph's own format and the
// formats its cells take), one a format; empty for a column that is not a value column.
std::vector<std::string> WidestColumnTexts(TInputTable& table, int column);

}  // namespace ovidat::reports
