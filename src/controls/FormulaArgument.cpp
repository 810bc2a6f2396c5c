/*
 * Turns records of the argument dataset into the argument records the evaluation reads, and
 * narrows the visible records to the arguments of one step. linkToStep assumes that a formula's
 * records are ordered by ExprNumber. argumentOfSide reads only inside the range that linkToStep
 * last set.
 */
#include "controls/FormulaArgument.h"

#include <algorithm>

namespace ovidat::controls {

namespace {

// The dataset's empty marker becomes -1, the empty state of TFormulaArgumentRecord.
std::int32_t intOrNone(std::int32_t value)
{
    return templates::isEmpty(value) ? -1 : value;
}

}  // namespace

TFormulaArgumentRecord makeArgumentRecord(const FormulaArgumentDataRecord& r)
{
    TFormulaArgumentRecord a;
    // A missing kind falls back to atUndefined and a missing object type to otNone, the same as
    // the record's defaults.
    a.ArgumentType = templates::isEmpty(r.TYPE_ARGUMENT) ? std::int16_t{atUndefined} : r.TYPE_ARGUMENT;
    if (!r.NumberArgValue.empty()) a.ArgumentValue = common::Decimal::fromText(r.NumberArgValue);
    a.ResultInExpr = intOrNone(r.ResultCalculatedInExpr);
    a.IdDTable = templates::idOrNone(r.ID_DTABLE);
    a.NumberDTable = intOrNone(r.NUMBER_DTABLE);
    a.IdDRow = templates::idOrNone(r.ID_DROW);
    a.NumberDRow = intOrNone(r.NUMBER_DROW);
    a.IdDGP = templates::idOrNone(r.ID_DGP);
    a.NumberDGP = intOrNone(r.NUMBER_DGP);
    a.IdRef = templates::idOrNone(r.ID_REF);
    a.CodeRef = std::string(r.CODE_REF);
    a.IdUOM = templates::idOrNone(r.ID_UOM);
    a.CodeUOM = std::string(r.CODE_UOM);
    a.IdDet = templates::idOrNone(r.ID_REF_DET);
    a.CodeDet = std::string(r.CODE_REF_DET);
    a.ObjectType = templates::isEmpty(r.TypeObject) ? std::int16_t{otNone} : r.TypeObject;
    a.OrderNum = intOrNone(r.ORDER_NUM);
    return a;
}

void TFormulaArgument::linkToStep(std::int64_t idFl, std::int32_t exprNumber)
{
    const auto& records = all();
    auto [begin, end] = formulaRange(records, idFl);
    while (begin < end && records[begin].ExprNumber < exprNumber) ++begin;
    std::uint32_t last = begin;
    while (last < end && records[last].ExprNumber == exprNumber) ++last;
    setRange({begin, last});
}

TFormulaArgumentRecord TFormulaArgument::argumentOfSide(std::int16_t side) const
{
    const FormulaArgumentDataRecord* current = currentRecord();
    // The current record wins when it has the wanted side; otherwise the first visible record of
    // that side is used, and with none the step lacks that argument.
    if (current != nullptr && current->SIDE_ARGUMENT == side) return makeArgumentRecord(*current);
    for (std::uint32_t i : visible())
        if (all()[i].SIDE_ARGUMENT == side) return makeArgumentRecord(all()[i]);
    throw ArgumentMissingError();
}

}  // namespace ovidat::controls
