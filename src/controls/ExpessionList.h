#pragma once

#include "controls/FormulaArgument.h"

namespace ovidat::controls {

// The steps of the formulas (dataset ExpressionList, index ID_FL, ExprNumber), a detail
// of the formula list by ID_FL, with the arguments of the current step as its detail.
class TExpessionList : public FormulaStorage<ExpressionListRecord> {
public:
    TExpessionList() : FormulaStorage(&FormulaDatasets::expressionList) {}

    // Opens the steps and their arguments over the same projection.
    void OpenDataPacket(const templates::TemplateDocument& document) override
    {
        OpenDataPacket(projectFormulas(document));
    }
    void OpenDataPacket(std::shared_ptr<const FormulaDatasets> data) override
    {
        FFormulaArgument.OpenDataPacket(data);
        load(std::move(data));
    }

    std::int64_t IdFL() const { return readId(&ExpressionListRecord::ID_FL); }
    std::int32_t ExpressionNumber() const { return readInt(&ExpressionListRecord::ExprNumber); }
    // The operation code (-1 for an unknown name).
    std::int32_t Operation() const { return readInt(&ExpressionListRecord::Operation); }

    TFormulaArgument& FormulaArgument() { return FFormulaArgument; }
    const TFormulaArgument& FormulaArgument() const { return FFormulaArgument; }

    // Master/detail link: the steps of one formula.
    void linkToFormula(std::int64_t idFl) { setRange(formulaRange(all(), idFl)); }

protected:
    void afterScroll() override
    {
        if (const ExpressionListRecord* step = currentRecord())
            FFormulaArgument.linkToStep(step->ID_FL, step->ExprNumber);
        else
            FFormulaArgument.linkToStep(kEmpty<std::int64_t>, 0);
    }

private:
    TFormulaArgument FFormulaArgument;
};

}  // namespace ovidat::controls
