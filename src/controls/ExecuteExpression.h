#pragma once

#include <string>

#include "common/Decimal.h"

namespace ovidat::controls {

// Applies one operation of a formula step (codes as TOperation) to two decimals.
// The result is rounded to 15 places; it is 0 with a message when the operation fails:
// "деление на ноль", "переполнение" or the error's own text. An equivalence of two
// different values gives 0 with the message "0"; codes 14 and 15 (and unknown codes)
// give 0 without a message.
void ExecuteExpression(int operation, const common::Decimal& left, std::string& message, common::Decimal& result,
                       const common::Decimal& right);

// The rounding operation: value rounded, halves upwards, to floor(places + 0.5) places.
common::Decimal roundToPlaces(const common::Decimal& value, const common::Decimal& places);

}  // namespace ovidat::controls
