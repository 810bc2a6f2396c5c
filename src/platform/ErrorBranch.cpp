/*
 * Replaces every case-insensitive occurrence of a substring, for building error texts.
 */
#include "platform/ErrorBranch.h"

namespace ovidat::platform {
namespace {

char lowerLatin(char c)
{
    // Folds only ASCII letters, so any other bytes, including UTF-8 Cyrillic, must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerLatin(a[i]) != lowerLatin(b[i])) return false;
    return true;
}

}  // namespace

std::string replaceIgnoringCase(std::string_view text, std::string_view what, std::string_view with)
{
    // An empty pattern would match everywhere without advancing, so the text is returned
    // unchanged.
    if (what.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The scan runs left to right without overlap: replacing "ab" with "-" in "xABab" gives
        // "x--".
        if (text.size() - i >= what.size() && equalIgnoringCase(text.substr(i, what.size()), what)) {
            result += with;
            i += what.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

}  // namespace ovidat::platform
