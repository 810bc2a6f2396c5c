#include "controls/ExecuteExpression.h"

#include <algorithm>

#include "controls/FormulaDatasets.h"

namespace ovidat::controls {

namespace {

using common::Decimal;
using common::DecimalError;

// Beyond these the rounding gives the value itself or 0 anyway.
constexpr std::int64_t kMaxPlaces = 2 * Decimal::kMaxDigits;

bool integerPartIsOne(const Decimal& value)
{
    return value.truncate() == Decimal::fromInt(1);
}

bool integerPartIsZero(const Decimal& value)
{
    return value.truncate().isZero();
}

Decimal flag(bool value)
{
    return Decimal::fromInt(value ? 1 : 0);
}

// The result of an operation; sets the message of an equivalence that fails. Sums,
// differences, products and quotients are computed exactly and rounded to the result's
// places at once, so only a rounded result that does not fit the type overflows.
Decimal apply(int operation, const Decimal& left, const Decimal& right, std::string& message)
{
    switch (operation) {
        case opMul:
            return Decimal::multiplyRounded(left, right, Decimal::kResultPlaces);
        case opDiv:
            return Decimal::divide(left, right, Decimal::kResultPlaces);
        case opPlus:
            return Decimal::addRounded(left, right, Decimal::kResultPlaces);
        case opMinus:
            return Decimal::subtractRounded(left, right, Decimal::kResultPlaces);
        case opGreater:
            return flag(left > right);
        case opEquGreater:
            return flag(left >= right);
        case opLess:
            return flag(left < right);
        case opEquLess:
            return flag(left <= right);
        case opEqu:
            return flag(left == right);
        case opNotEqu:
            return flag(left != right);
        case opAnd:
            return flag(integerPartIsOne(left) && integerPartIsOne(right));
        case opOr:
            return flag(integerPartIsOne(left) || integerPartIsOne(right));
        case opEquivalence:
            if (left == right) return flag(true);
            message = "0";
            return Decimal();
        case opImplication:
            return flag(integerPartIsZero(left) || (integerPartIsOne(left) && integerPartIsOne(right)));
        case opRound:
            return roundToPlaces(left, right);
        default:
            return Decimal();  // ttNot, ttTree and unknown operations do nothing
    }
}

}  // namespace

Decimal roundToPlaces(const Decimal& value, const Decimal& places)
{
    const Decimal whole = (places + Decimal::fromText("0.5")).floor();
    const std::int64_t n =
        std::clamp(whole.toInt64().value_or(whole.sign() < 0 ? -kMaxPlaces : kMaxPlaces), -kMaxPlaces, kMaxPlaces);
    return value.roundTo(static_cast<int>(n));
}

void ExecuteExpression(int operation, const Decimal& left, std::string& message, Decimal& result, const Decimal& right)
{
    result = Decimal();
    message.clear();
    if (operation == opDiv && right.isZero()) {
        message = DecimalError::kDivisionByZeroMessage;
        return;
    }
    try {
        result = Decimal::roundResult(apply(operation, left, right, message));
    } catch (const DecimalError& error) {
        result = Decimal();
        message = error.kind() == DecimalError::Kind::Overflow ? DecimalError::kOverflowMessage : error.what();
    } catch (const std::exception& error) {
        result = Decimal();
        message = error.what();
    }
}

}  // namespace ovidat::controls
