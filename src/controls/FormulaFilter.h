#pragma once

#include "controls/FormulaStorage.h"

namespace ovidat::controls {

// The graphs or rows a formula is applied to (dataset FormulaFilter, index ID_FL,
// NUMBER_DTABLE, ExprNumber, NUMBER_DROW), a detail of the formula list by ID_FL.
// Operation: -1 a graph, 0 a row or position, 1 a position's branch, 2 an excluded
// position, 3 an excluded branch.
class TFormulaFilter : public FormulaStorage<FormulaFilterRecord> {
public:
    TFormulaFilter() : FormulaStorage(&FormulaDatasets::formulaFilter) {}

    std::int64_t IdDTable() const { return readId(&FormulaFilterRecord::ID_DTABLE); }
    std::int64_t IdDRow() const { return readId(&FormulaFilterRecord::ID_DROW); }
    std::int64_t IdDGP() const { return readId(&FormulaFilterRecord::ID_DGP); }
    std::int64_t IdRef() const { return readId(&FormulaFilterRecord::ID_REF); }
    std::int32_t Operation() const { return readInt(&FormulaFilterRecord::Operation); }
    std::int32_t ExprNumber() const { return readInt(&FormulaFilterRecord::ExprNumber); }

    void linkToFormula(std::int64_t idFl) { setRange(formulaRange(all(), idFl)); }
};

}  // namespace ovidat::controls
