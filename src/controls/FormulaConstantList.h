/*
 * Reads the constants of one formula from the ConstantList dataset. linkToFormula narrows the
 * storage to that formula's records, which are sorted by ID_FL and then ORDER_NUM, so the
 * constants come in ORDER_NUM order.
 */
#pragma once

#include "controls/FormulaStorage.h"

namespace ovidat::controls {

// The named constants of a formula (dataset ConstantList).
class TFormulaConstantList : public FormulaStorage<ConstantListRecord> {
public:
    TFormulaConstantList() : FormulaStorage(&FormulaDatasets::constantList) {}

    std::int32_t IdVarLst() const { return readInt(&ConstantListRecord::ID_VARLST); }
    std::string NameVarLst() const { return readText(&ConstantListRecord::NAME_VARLST); }
    std::string ValueVarLst() const { return readText(&ConstantListRecord::VALUE_VARLST); }
    std::int32_t OrderNum() const { return readInt(&ConstantListRecord::ORDER_NUM); }

    // formulaRange finds the run of records with this ID_FL by binary search; an ID_FL with no
    // constants gives an empty range.
    void linkToFormula(std::int64_t idFl) { setRange(formulaRange(all(), idFl)); }
};

}  // namespace ovidat::controls
