/*
 * Reads version texts as four numbers and compares them part by part, accepts a centre digest that
 * is empty or equal to the program's own, and removes every "-cu" switch from restart arguments.
 */
#include "workflow/update/AppVersion.h"

#include <array>
#include <cctype>

namespace ovidat::workflow {
namespace {

using VersionParts = std::array<long long, 4>;

// Strings of at most 18 decimal digits always fit a long long, so stoll cannot overflow here.
// Longer strings read as 0.
long long partValue(const std::string& digits)
{
    // Ten digits and more would not fit a file version part: read as 0 like any other
    // number that is not a valid integer.
    if (digits.empty() || digits.size() > 18) return 0;
    return std::stoll(digits);
}

VersionParts versionParts(const std::string& text)
{
    VersionParts parts{};
    std::array<std::string, 4> digits;
    std::size_t part = 0;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            digits[part] += c;
        } else if (++part == digits.size()) {
            break;
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = partValue(digits[i]);
    return parts;
}

}  // namespace

int CompareAppVersions(const std::string& a, const std::string& b)
{
    const VersionParts left = versionParts(a);
    const VersionParts right = versionParts(b);
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] > right[i]) return 1;
        if (left[i] < right[i]) return -1;
    }
    return 0;
}

bool CheckHashApplication(const std::string& centreDigest, const std::string& ownDigest)
{
    return centreDigest.empty() || centreDigest == ownDigest;
}

std::vector<std::string> ArgumentsWithoutClearSwitch(const std::vector<std::string>& arguments)
{
    std::vector<std::string> result;
    for (std::string argument : arguments) {
        // After an erase the index stays put, so the newly joined characters are checked too. For
        // example, "-CU-cu" loses both switches, becomes empty and is dropped.
        for (std::size_t at = 0; at + 3 <= argument.size();) {
            if (argument[at] == '-' && std::tolower(static_cast<unsigned char>(argument[at + 1])) == 'c' &&
                std::tolower(static_cast<unsigned char>(argument[at + 2])) == 'u') {
                argument.erase(at, 3);
            } else {
                ++at;
            }
        }
        if (!argument.empty()) result.push_back(argument);
    }
    return result;
}

}  // namespace ovidat::workflow
