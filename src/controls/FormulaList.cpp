/*
 * Holds the formula list and, when created with details, five detail datasets that follow the
 * current formula. Opening loads the list and each detail from the same dataset projection, then
 * filters the list by control level. Every cursor move relinks the details to the current
 * formula's ID_FL. Level 0 formulas stay visible, and other levels only when they are both active
 * and present in the data.
 */
#include "controls/FormulaList.h"

#include <algorithm>

namespace ovidat::controls {

TFormulaList::TFormulaList(bool WithDetailing)
    : FormulaStorage(&FormulaDatasets::formulaList), FWithDetailing(WithDetailing)
{
    // Without details the detail pointers stay null; afterScroll and OpenDataPacket check
    // FWithDetailing before using them.
    if (!FWithDetailing) return;
    FFormulaFilter = std::make_unique<TFormulaFilter>();
    FFormulaConstantList = std::make_unique<TFormulaConstantList>();
    FFormulaObject = std::make_unique<TFormulaObject>();
    FExpessionList = std::make_unique<TExpessionList>();
    FFormulaDetailing = std::make_unique<TFormulaDetailing>();
}

void TFormulaList::OpenDataPacket(const templates::TemplateDocument& document)
{
    OpenDataPacket(projectFormulas(document));
}

void TFormulaList::OpenDataPacket(std::shared_ptr<const FormulaDatasets> data)
{
    load(data);
    if (FWithDetailing) {
        FFormulaFilter->OpenDataPacket(data);
        FFormulaConstantList->OpenDataPacket(data);
        FFormulaObject->OpenDataPacket(data);
        FExpessionList->OpenDataPacket(data);
        FFormulaDetailing->OpenDataPacket(data);
    }
    // The filter comes after loading because it reads the levels present in the loaded records.
    applyLevelFilter();
}

void TFormulaList::afterScroll()
{
    if (!FWithDetailing || !FFormulaFilter) return;
    const FormulaListRecord* formula = currentRecord();
    // With no current record, for example when the filter leaves nothing, the details are linked
    // to the empty id.
    const std::int64_t idFl = formula != nullptr ? formula->ID_FL : kEmpty<std::int64_t>;
    FFormulaFilter->linkToFormula(idFl);
    FFormulaConstantList->linkToFormula(idFl);
    FFormulaObject->linkToFormula(idFl);
    FExpessionList->linkToFormula(idFl);
    FFormulaDetailing->linkToFormula(idFl);
}

void TFormulaList::SetActiveControlLevelList(const TControlLevelList& levels)
{
    FActiveControlLevelList = levels;
    applyLevelFilter();
}

bool TFormulaList::IsActiveControlLevel(std::int32_t level) const
{
    if (!FActiveControlLevelList) return false;
    return std::find(FActiveControlLevelList->begin(), FActiveControlLevelList->end(), level) !=
           FActiveControlLevelList->end();
}

void TFormulaList::FillControlLevelList(TControlLevelList& list) const
{
    // The levels are read from every formula whatever the filter; the cursor is not moved.
    for (const FormulaListRecord& r : all()) {
        // Empty and non-positive levels are skipped, and duplicates are added once, in order of
        // first appearance.
        if (templates::isEmpty(r.CONTROL_LEVEL) || r.CONTROL_LEVEL <= 0) continue;
        if (std::find(list.begin(), list.end(), r.CONTROL_LEVEL) == list.end()) list.push_back(r.CONTROL_LEVEL);
    }
}

void TFormulaList::applyLevelFilter()
{
    TControlLevelList present;
    FillControlLevelList(present);
    TControlLevelList visibleLevels{0};
    std::string extra;
    if (FActiveControlLevelList) {
        for (std::int32_t level : *FActiveControlLevelList) {
            // Active levels that no formula uses are left out. For example, active {2,5} with
            // present {2} gives visible {0,2}.
            if (std::find(present.begin(), present.end(), level) == present.end()) continue;
            extra += " OR (CONTROL_LEVEL = " + std::to_string(level) + ")";
            visibleLevels.push_back(level);
        }
    }
    // The predicate copies the visible levels, so a changed active list takes effect only through
    // another call here.
    setFilter("(CONTROL_LEVEL = 0) " + extra, [visibleLevels](const FormulaListRecord& r) {
        return std::find(visibleLevels.begin(), visibleLevels.end(), r.CONTROL_LEVEL) != visibleLevels.end();
    });
}

}  // namespace ovidat::controls
