/*
 * Input rules for the reporting-unit dialog. The hint texts are built from kCodeESNLength, and
 * there are digit-only checks for a code being typed and for a finished one. CleanESNName folds
 * the spaces around pasted CRLF breaks into single spaces.
 */
#include "access/ESNAttr.h"

#include <algorithm>

namespace ovidat::access {

namespace {

// Replaces every occurrence, left to right; true when anything changed.
bool replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    bool changed = false;
    // The next search starts past the inserted text, so a replacement is never rescanned. One call
    // turns three spaces before a CRLF into two, not one, which is why CleanESNName repeats its
    // first two replacements until nothing changes.
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
        changed = true;
    }
    return changed;
}

bool isDigits(const std::string& text)
{
    // std::all_of is true on an empty range, so the empty field passes IsCodeESNInputAcceptable.
    // Only the length test in IsCodeESNComplete rejects it.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string CodeESNHint()
{
    return "Код ОКПО должен состоять из " + std::to_string(kCodeESNLength) + " символов";
}

std::string CodeESNLengthLabel()
{
    return "должен состоять из " + std::to_string(kCodeESNLength) + " символов";
}

bool IsCodeESNInputAcceptable(const std::string& text)
{
    return text.size() <= static_cast<std::size_t>(kCodeESNLength) && isDigits(text);
}

bool IsCodeESNComplete(const std::string& text)
{
    return text.size() == static_cast<std::size_t>(kCodeESNLength) && isDigits(text);
}

std::string CleanESNName(std::string name)
{
    bool changed = true;
    while (changed) {
        changed = replaceAll(name, "  \r\n", " \r\n");
        changed = replaceAll(name, "\r\n  ", "\r\n ") || changed;
    }
    replaceAll(name, " \r\n ", " ");
    replaceAll(name, " \r\n", " ");
    replaceAll(name, "\r\n ", " ");
    return name;
}

}  // namespace ovidat::access
