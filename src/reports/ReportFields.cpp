/*
 * Converts between integer field values and their decimal text.
 */
#include "reports/ReportFields.h"

#include <charconv>

namespace ovidat::reports {

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // One leading plus is accepted because from_chars takes only a minus: "+12" gives 12.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // A second plus, as in "++1", and text that held only blanks or a sign, give nothing.
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters, or a value outside int64, reject the whole text: "12a" gives nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string integerText(std::int64_t value)
{
    // 24 bytes hold the longest int64 text, the 20 characters of the minimum value, so to_chars
    // has room for every value.
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::string(buffer, end);
}

}  // namespace ovidat::reports
