#pragma once

#include "controls/FormulaStorage.h"

namespace ovidat::controls {

// The detailing positions for which a formula is valid (dataset FormulaDetailing).
class TFormulaDetailing : public FormulaStorage<FormulaDetailingRecord> {
public:
    TFormulaDetailing() : FormulaStorage(&FormulaDatasets::formulaDetailing) {}

    std::int64_t IdRef() const { return readId(&FormulaDetailingRecord::ID_REF); }
    std::string CodeRef() const { return readText(&FormulaDetailingRecord::CODE_REF); }
    std::int32_t OrderNum() const { return readInt(&FormulaDetailingRecord::ORDER_NUM); }

    void linkToFormula(std::int64_t idFl) { setRange(formulaRange(all(), idFl)); }
};

}  // namespace ovidat::controls
