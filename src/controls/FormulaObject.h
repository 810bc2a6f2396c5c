#pragma once

#include "controls/FormulaStorage.h"

namespace ovidat::controls {

// The template objects a formula uses (dataset FormulaObject, index ID_FL), a detail of
// the formula list by ID_FL. The GetArgumentOrder overloads answer the ORDER_NUM of the
// object of the current formula with the given coordinates and order number, or -1.
class TFormulaObject : public FormulaStorage<FormulaObjectRecord> {
public:
    TFormulaObject() : FormulaStorage(&FormulaDatasets::formulaObject) {}

    std::int64_t IdDTable() const { return readId(&FormulaObjectRecord::ID_DTABLE); }
    std::int64_t IdDRow() const { return readId(&FormulaObjectRecord::ID_DROW); }
    std::int64_t IdDGP() const { return readId(&FormulaObjectRecord::ID_DGP); }
    std::int32_t TypeObject() const { return readInt(&FormulaObjectRecord::TypeObject); }
    std::int32_t OrderNum() const { return readInt(&FormulaObjectRecord::ORDER_NUM); }

    // Row formulas: by graph.
    std::int32_t GetArgumentOrder(std::int64_t idDgp, std::int32_t orderNum) const;
    // Graph formulas: by row, position and unit.
    std::int32_t GetArgumentOrder(std::int64_t idDrow, std::int64_t idRef, std::int64_t idUom,
                                  std::int32_t orderNum) const;
    // Cell formulas: by table, graph, row, position and unit.
    std::int32_t GetArgumentOrder(std::int64_t idDtable, std::int64_t idDgp, std::int64_t idDrow, std::int64_t idRef,
                                  std::int64_t idUom, std::int32_t orderNum) const;

    // Master/detail link: the objects of one formula.
    void linkToFormula(std::int64_t idFl) { setRange(formulaRange(all(), idFl)); }

private:
    template <class Match>
    std::int32_t orderOf(std::int32_t orderNum, Match match) const
    {
        for (std::uint32_t i : visible()) {
            const FormulaObjectRecord& r = all()[i];
            if (r.ORDER_NUM == orderNum && match(r)) return orderNum;
        }
        return -1;
    }
};

}  // namespace ovidat::controls
