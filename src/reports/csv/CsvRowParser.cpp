/*
 * Splits one report line into at most six trimmed fields and derives the unit code without leading
 * zeros and the value in its shortest number text. Unquoted fields are views of the line, while
 * quoted ones are rebuilt into per-field strings the parser owns. Both stay valid only until the
 * next parseCsvRow, and unquoted ones only while the line lives.
 */
#include "reports/csv/CsvRowParser.h"

#include "reports/csv/DecimalText.h"

namespace ovidat::reports {

namespace {

constexpr char kDelimiter = ';';
constexpr char kQuote = '"';

}  // namespace

std::string_view TCsvRowParser::Trim(std::string_view text)
{
    // Any byte up to 0x20 counts as blank; the cast stops UTF-8 bytes from 0x80 up, negative as
    // char, from being trimmed.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Reads a quoted field that starts at row[at] (the opening quote); returns the
// position of the delimiter that ends it, or the line's length.
std::size_t TCsvRowParser::splitQuoted(std::string_view row, std::size_t at, std::string& field) const
{
    // Skips the opening quote; the loop ends on the closing quote or at the line's end, so an
    // unclosed quote takes the rest. Example: `"a""b" x;c` gives `a"b x` and returns the position
    // of the ';'.
    ++at;
    while (at < row.size()) {
        const char c = row[at++];
        if (c != kQuote) {
            field += c;
        } else if (at < row.size() && row[at] == kQuote) {
            field += kQuote;
            ++at;
        } else {
            break;
        }
    }
    const std::size_t stop = std::min(row.find(kDelimiter, at), row.size());
    field.append(row.substr(std::min(at, row.size()), stop - std::min(at, row.size())));
    return stop;
}

bool TCsvRowParser::parseCsvRow(std::string_view row, std::string& erroMessage)
{
    erroMessage.clear();
    count_ = 0;
    std::size_t at = 0;
    // Fields after the sixth are never read. Example: "a;b;c;d;e;" gives six fields, the last one
    // empty, while "a;b" stops at two and an empty line at one, and both fail.
    while (count_ < kFieldCount) {
        const std::size_t index = count_++;
        if (at < row.size() && row[at] == kQuote) {
            std::string& text = unquoted_[index];
            text.clear();
            at = splitQuoted(row, at, text);
            fields_[index] = Trim(text);
        } else {
            std::size_t stop = at;
            while (stop < row.size() && row[stop] != kDelimiter) ++stop;
            fields_[index] = Trim(row.substr(at, stop - at));
            at = stop;
        }
        if (at >= row.size()) break;
        ++at;  // past the delimiter; a delimiter at the end leaves one empty field
    }
    if (count_ < kFieldCount) {
        erroMessage = kTooFewFields;
        return false;
    }
    return true;
}

std::string_view TCsvRowParser::field(std::size_t index) const
{
    return index < count_ ? fields_[index] : std::string_view();
}

std::string_view TCsvRowParser::GetCodeUom() const
{
    std::string_view code = field(4);
    while (!code.empty() && code.front() == '0') code.remove_prefix(1);
    return code;
}

std::string TCsvRowParser::NormaliseValue(std::string_view value)
{
    if (value.empty()) return "0";
    if (const auto number = DecimalText::scan(value)) {
        std::string text;
        number->appendShortest(text);
        return text;
    }
    // Example: "1.2.0" is no decimal number and becomes "1.2"; "." loses its dot and ends up "0";
    // "12,50" has no "." and is kept whole.
    std::string text(value);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text.empty() ? "0" : text;
}

}  // namespace ovidat::reports
