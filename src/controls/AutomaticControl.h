#pragma once

#include <optional>
#include <string>

#include "controls/ProtocolWriter.h"
#include "reports/GraphCellIndex.h"

namespace ovidat::controls {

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
    void addViolation(const reports::TSumChildren& value, const std::optional<common::Decimal>& sum, bool equality);

    reports::GraphCellIndex& index_;
    ProtocolWriter& writer_;
    bool any_ = false;
    std::string previousFString_;
    std::string previousGraph_;
};

}  // namespace ovidat::controls
