/*
 * Builds the texts a value column must be wide enough to show. For each format it makes a number
 * with every integer and decimal digit set to 9, adds a minus sign unless the format requires
 * non-negative values, and formats it the way cells are displayed. WidestColumnTexts collects the
 * graph's format and each record's cell format into a set, so each format is measured once.
 */
#include "reports/input/ValueColumnWidth.h"

#include <algorithm>
#include <set>

#include "reports/input/InputTable.h"
#include "reports/input/NumberFormat.h"

namespace ovidat::reports {

std::string WidestCellText(std::string_view format, std::string_view thousandsSeparator)
{
    const TNumberFormat parsed = ParseNumberFormat(format);
    // An empty format, or one with no integer and no decimal digit, adds nothing to the column
    // width.
    if (parsed.Empty || (parsed.IntegerDigits == 0 && parsed.Decimals == 0)) return {};
    std::string value = parsed.Sign == TSignRule::NonNegative ? "" : "-";
    // With no integer digits the integer part is "0": I = 0, D = 2 with any sign gives "-0.99".
    value += parsed.IntegerDigits > 0 ? std::string(static_cast<std::size_t>(parsed.IntegerDigits), '9') : "0";
    if (parsed.Decimals > 0) value += "." + std::string(static_cast<std::size_t>(parsed.Decimals), '9');
    return DisplayCellValue(value, format, true, thousandsSeparator);
}

std::vector<std::string> WidestColumnTexts(TInputTable& table, int column)
{
    // Value columns start at kFirstValueField, so the difference is the graph's index; any column
    // outside the graph list gives no texts.
    const int graph = column - kFirstValueField;
    if (graph < 0 || graph >= static_cast<int>(table.FGraphPrographList().size())) return {};
    std::set<std::string> formats{table.FGraphPrographList()[static_cast<std::size_t>(graph)].Format};
    for (int record = 0; record < table.RecordCount(); ++record) formats.insert(table.CellFormat(record, column));
    std::vector<std::string> texts;
    for (const std::string& format : formats) {
        std::string text = WidestCellText(format);
        // Two formats can give the same text, so each text is kept once, in the order of the first
        // format that produced it.
        if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace ovidat::reports
