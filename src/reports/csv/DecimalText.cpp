/*
 * Checks that a text is a plain decimal number, reduces it to sign, significant integer digits and
 * significant fraction digits, and rebuilds its shortest text from them. The digit views point
 * into the scanned text, which must outlive the result.
 */
#include "reports/csv/DecimalText.h"

#include "common/Decimal.h"

namespace ovidat::reports {

namespace {

std::size_t skipDigits(std::string_view text, std::size_t at)
{
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at;
}

}  // namespace

std::optional<DecimalText> DecimalText::scan(std::string_view text)
{
    DecimalText result;
    std::size_t at = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        result.negative = text[0] == '-';
        ++at;
    }
    std::size_t intBegin = at;
    const std::size_t intEnd = at = skipDigits(text, at);
    std::size_t fracBegin = at;
    if (at < text.size() && text[at] == '.') fracBegin = ++at;
    std::size_t fracEnd = at = skipDigits(text, at);
    // Rejects trailing characters and texts without any digit, such as "", "-" or "."; "5." and
    // ".5" pass. Example: "-007.250" keeps integer "7" and fraction "25".
    if (at != text.size() || (intEnd == intBegin && fracEnd == fracBegin)) return std::nullopt;
    while (intBegin < intEnd && text[intBegin] == '0') ++intBegin;
    while (fracEnd > fracBegin && text[fracEnd - 1] == '0') --fracEnd;
    result.integer = text.substr(intBegin, intEnd - intBegin);
    result.fraction = text.substr(fracBegin, fracEnd - fracBegin);
    if (result.integer.size() + result.fraction.size() > static_cast<std::size_t>(common::Decimal::kMaxDigits))
        return std::nullopt;
    return result;
}

void DecimalText::appendShortest(std::string& out) const
{
    // Zero is written unsigned, so "-0.00" gives "0"; a missing integer part becomes "0", so ".5"
    // gives "0.5".
    if (isZero()) {
        out += '0';
        return;
    }
    if (negative) out += '-';
    if (integer.empty())
        out += '0';
    else
        out += integer;
    if (fraction.empty()) return;
    out += '.';
    out += fraction;
}

}  // namespace ovidat::reports
