/*
 * Text helpers for the protocol: replacing, trimming, and showing values and differences with
 * negatives in parentheses. RenderParsedText turns a parsed formula text into a readable line in
 * order. It keeps the text after the last colon, parenthesizes signed numbers, substitutes item
 * texts, spaces the operation signs, undoes the spacing inside signed numbers, then trims and
 * writes && and || as words.
 */
#include "controls/ControlTexts.h"

#include <array>
#include <cstring>

#include "controls/DisplayMap.h"

namespace ovidat::controls {

namespace {

constexpr std::string_view kSpaces = "   ";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Characters after which a "-" is the sign of a number.
bool isSignPrefix(char c)
{
    // strchr would find the terminator for '\0', so that character is excluded explicitly.
    return c != '\0' && std::strchr("&*+-/<=>?|~@", c) != nullptr;
}

// Step 2: a sign and the number after it go into parentheses ("=-5" -> "=(-5)").
std::string parenthesizeSignedNumbers(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "5-3" stays as it is while "=-5" becomes "=(-5)"; a sign not followed by digits or dots
        // is copied unchanged.
        const bool sign = text[i] == '-' && (i == 0 || isSignPrefix(text[i - 1]));
        std::size_t end = i + 1;
        while (sign && end < text.size() && (isDigit(text[end]) || text[end] == '.')) ++end;
        if (!sign || end == i + 1) {
            out += text[i];
            continue;
        }
        out += '(';
        out.append(text.substr(i, end - i));
        out += ')';
        i = end - 1;
    }
    return out;
}

// Step 3: "##C" -> "##", then every "##" + digits -> the item's display text or "??n".
std::string substituteItems(std::string text, const TDisplayMap& map)
{
    replaceAll(text, "##C", "##");
    std::string out;
    out.reserve(text.size() + 32);
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t end = i + 2;
        if (text.compare(i, 2, "##") == 0)
            while (end < text.size() && isDigit(text[end])) ++end;
        // A "##" without digits, or with more than nine, is copied literally, so std::stol sees at
        // most nine digits and the value fits the int32 cast.
        if (text.compare(i, 2, "##") != 0 || end == i + 2 || end - i - 2 > 9) {
            out += text[i];
            continue;
        }
        const auto item = static_cast<std::int32_t>(std::stol(text.substr(i + 2, end - i - 2)));
        out += map.text(item, shown) ? shown : "??" + std::to_string(item);
        i = end - 1;
    }
    return out;
}

// Step 4: three spaces on each side of every operation sign but "!" and "#".
std::string spaceSigns(std::string text)
{
    struct TwoCharSign {
        std::string_view sign;
        std::string_view marker;
    };
    // The markers cannot clash with items: every "##" + digits is already replaced.
    static constexpr std::array<TwoCharSign, 4> kTwoChar = {
        {{">=", "##5"}, {"<=", "##7"}, {"<>", "##9"}, {"=>", "##13"}}};
    static constexpr std::array<std::string_view, 10> kSigns = {"*", "/", "+", "-", ">", "<", "=", "&&", "||", "~"};
    // Two-character signs are hidden behind markers first, so the one-character pass cannot split
    // ">=" into separately spaced ">" and "="; the markers are restored with spacing last.
    for (const auto& s : kTwoChar) replaceAll(text, s.sign, s.marker);
    for (std::string_view sign : kSigns)
        replaceAll(text, sign, std::string(kSpaces) + std::string(sign) + std::string(kSpaces));
    replaceAll(text, "@", "   @   ");
    for (const auto& s : kTwoChar)
        replaceAll(text, s.marker, std::string(kSpaces) + std::string(s.sign) + std::string(kSpaces));
    return text;
}

}  // namespace

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    if (from.empty()) return;
    std::size_t at = text.find(from);
    while (at != std::string::npos) {
        text.replace(at, from.size(), to);
        // The search resumes after the inserted text, so a replacement that contains `from` cannot
        // loop forever.
        at = text.find(from, at + to.size());
    }
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string valueText(const common::Decimal& value)
{
    std::string text = value.toString();
    return value.sign() < 0 ? "(" + text + ")" : text;
}

std::string differenceText(const common::Decimal& left, const common::Decimal& right)
{
    // Exact subtraction is tried first. On DecimalError, a rounded subtraction follows, and if
    // that fails too, the error's message becomes the text.
    try {
        return (left - right).toString();
    } catch (const common::DecimalError&) {
    }
    try {
        return common::Decimal::subtractRounded(left, right).toString();
    } catch (const common::DecimalError& error) {
        return error.what();
    }
}

std::string documentValueText(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    // Only the first non-blank character decides; the text itself is kept as it is inside the
    // parentheses.
    const bool negative = first != std::string_view::npos && text[first] == '-';
    return negative ? "(" + std::string(text) + ")" : std::string(text);
}

std::string replaceLogicalSigns(std::string text)
{
    replaceAll(text, "&&", "И");
    replaceAll(text, "||", "ИЛИ");
    return text;
}

std::string RenderParsedText(std::string_view parsedText, const TDisplayMap& map)
{
    // Only the part after the last colon is rendered; without a colon, the whole text is.
    const auto colon = parsedText.rfind(':');
    const std::string_view tail = colon == std::string_view::npos ? parsedText : parsedText.substr(colon + 1);
    std::string text = spaceSigns(substituteItems(parenthesizeSignedNumbers(tail), map));
    // Spacing turns "(-5)" into "(   -   5)"; this restores "(-5)".
    replaceAll(text, "(   -   ", "(-");
    return replaceLogicalSigns(trimmed(text));
}

}  // namespace ovidat::controls
