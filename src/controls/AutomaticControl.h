#pragma once

#include <optional>
#include <string>

#include "controls/ProtocolWriter.h"
#include "reports/GraphCellIndex.h"

namespace ovidat::controls {

// One automatic check of a position's cell against its children sum.
struct AutomaticCheck {
    bool checked = false;   // a complete total whose row does not fill totals is not checked
    bool violated = false;  // checked and the values disagree (or the sum overflowed)
    bool equality = false;  // "=" (complete total) rather than ">="
    std::optional<common::Decimal> sum;  // empty when the children sum overflowed
};
// Whether the index entry is one the automatic control checks.
bool IsAutomaticallyChecked(const reports::TGraphCellRecord& key, const reports::TSumChildren& value);
AutomaticCheck CheckTotal(reports::GraphCellIndex& index, const reports::TGraphCellRecord& key);
// Texts of a violation: FString ("Т(1).С(500)   'A'   >=   'A.1' + 'A.2'"), the graph
// with the unit from the reference ("Гр. 2 'тонна'") and FValue (values of both sides).
// The texts of the children are those the check computed into the entry.
std::string AutomaticFString(const reports::TSumChildren& value, bool equality);
std::string AutomaticNumberRes(const reports::TSumChildren& value);
std::string AutomaticFValue(const reports::TSumChildren& value, const AutomaticCheck& check);

// The automatic control: every editable cell of a reference-block position that has
// children is checked against the sum of its children's cells ("=" for a position of
// complete total whose row fills totals, ">=" for other positions). Violations are
// appended to the protocol; a children sum beyond the decimal type is a violation whose
// values read "переполнение".
class AutomaticControl {
public:
    AutomaticControl(reports::GraphCellIndex& index, ProtocolWriter& writer) : index_(index), writer_(writer) {}

    // True when no check is violated.
    bool run();

private:
    // `sum` is empty when the children sum overflowed.
    void addViolation(const reports::TGraphCellRecord& key, const reports::TSumChildren& value,
                      const std::optional<common::Decimal>& sum, bool equality);

    reports::GraphCellIndex& index_;
    ProtocolWriter& writer_;
    bool any_ = false;
    std::string previousFString_;
    std::string previousGraph_;
};

}  // namespace ovidat::controls
