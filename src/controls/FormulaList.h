#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "controls/ExpessionList.h"
#include "controls/FormulaConstantList.h"
#include "controls/FormulaDetailing.h"
#include "controls/FormulaFilter.h"
#include "controls/FormulaObject.h"

namespace ovidat::controls {

// A list of control levels.
using TControlLevelList = std::vector<std::int32_t>;

// The formulas of a template (dataset FormulaList, index ORDER_NUM), filtered by control
// level: level 0 is always visible, a recommended level only while it is active. Created
// with details, it owns the filter, constant, object, step and detailing datasets of the
// current formula.
class TFormulaList : public FormulaStorage<FormulaListRecord> {
public:
    explicit TFormulaList(bool WithDetailing);

    // Opens the list, then every detail over the same projection, then applies the level filter.
    void OpenDataPacket(const templates::TemplateDocument& document) override;
    void OpenDataPacket(std::shared_ptr<const FormulaDatasets> data) override;

    std::int64_t IdFL() const { return readId(&FormulaListRecord::ID_FL); }
    std::int32_t OrderNum() const { return readInt(&FormulaListRecord::ORDER_NUM); }
    std::int32_t ControlLevel() const { return readInt(&FormulaListRecord::CONTROL_LEVEL); }
    std::int32_t FORMULA_TYPE() const { return readInt(&FormulaListRecord::FORMULA_TYPE); }
    std::string FormulaText() const { return readText(&FormulaListRecord::FORMULA_TEXT); }
    std::string FORMULA_COMMENT() const { return readText(&FormulaListRecord::FORMULA_COMMENT); }
    std::string PARSED_TEXT() const { return readText(&FormulaListRecord::PARSED_TEXT); }

    // Copies the levels into the active list (creating it) and re-applies the filter.
    void SetActiveControlLevelList(const TControlLevelList& levels);
    const std::optional<TControlLevelList>& ActiveControlLevelList() const { return FActiveControlLevelList; }
    // False without an active list.
    bool IsActiveControlLevel(std::int32_t level) const;
    // Appends every level above 0 present in the formulas (ORDER_NUM order) and not yet in
    // the list; the filter and the position are kept.
    void FillControlLevelList(TControlLevelList& list) const;

    // Details of the current formula (only when created with details).
    TFormulaFilter* FormulaFilter() { return FFormulaFilter.get(); }
    TFormulaConstantList* FormulaConstantList() { return FFormulaConstantList.get(); }
    TFormulaObject* FormulaObject() { return FFormulaObject.get(); }
    TExpessionList* ExpessionList() { return FExpessionList.get(); }
    TFormulaDetailing* FormulaDetailing() { return FFormulaDetailing.get(); }

protected:
    void afterScroll() override;

private:
    void applyLevelFilter();

    bool FWithDetailing;
    std::unique_ptr<TFormulaFilter> FFormulaFilter;
    std::unique_ptr<TFormulaConstantList> FFormulaConstantList;
    std::unique_ptr<TFormulaObject> FFormulaObject;
    std::unique_ptr<TExpessionList> FExpessionList;
    std::unique_ptr<TFormulaDetailing> FFormulaDetailing;
    std::optional<TControlLevelList> FActiveControlLevelList;
};

}  // namespace ovidat::controls
