#pragma once

#include <string>
#include <vector>

// The program's version texts and digests as the application update compares them.
namespace ovidat::workflow {

// -1, 0 or 1 as version a is older than, equal to or newer than version b. Each text
// reads as four numbers: a digit extends the current number, any other character
// starts the next one, a fifth number ends the reading; an empty or unreadable number
// is 0 (so "1..2" is 1.0.2.0 and "R22" is 0.22.0.0).
int CompareAppVersions(const std::string& a, const std::string& b);

// True when the centre's digest is empty (nothing published) or is the running
// program's own digest; compared as texts.
bool CheckHashApplication(const std::string& centreDigest, const std::string& ownDigest);

// The program's own arguments for the restart after an update: every "-cu" (any letter
// case, also inside a longer argument) removed; an argument left empty is dropped.
std::vector<std::string> ArgumentsWithoutClearSwitch(const std::vector<std::string>& arguments);

}  // namespace ovidat::workflow
