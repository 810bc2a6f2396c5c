#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "controls/CheckPlace.h"
#include "controls/ControlContext.h"
#include "controls/FormulaEvaluator.h"
#include "controls/ProtocolWriter.h"

namespace ovidat::controls {

// NumberRes of a row formula's violation on a report row ("Стр. 100", "Стр. 300, 2",
// "Стр. 500, '10.11', 'тонна'"); unitFromGraph: every object of the evaluation took its
// graph's unit.
std::string RowNumberRes(const ControlContext& context, const reports::ReportRow& row, bool priority,
                         bool unitFromGraph);

// Whether a formula is left out for the report's detailing position.
bool SkippedByDetailing(const ControlContext& context, const FormulaPlan& plan);

// The formula part of a control run: every visible formula of the list (level 0 and the
// active recommended levels) evaluated over its graphs, rows or once, each violation
// appended to the protocol.
class FormulaControl {
public:
    using EventPump = std::function<void()>;

    // `earlierEntries`: whether the automatic control wrote entries before.
    FormulaControl(ControlContext& context, ProtocolWriter& writer, bool earlierEntries, EventPump pump)
        : context_(context), writer_(writer), evaluator_(context), anyEntry_(earlierEntries), pump_(std::move(pump))
    {
    }

    // Runs the visible formulas of the list in ORDER_NUM order; true when no formula of
    // level 0 is violated.
    bool run(TFormulaList& list);

private:
    bool skippedByDetailing(const FormulaPlan& plan) const;
    bool runGraphFormula(const FormulaPlan& plan);
    bool runRowFormula(const FormulaPlan& plan);
    bool runCellFormula(const FormulaPlan& plan);
    bool priorityTable(std::int64_t idTable) const;
    std::string rowNumberRes(const reports::ReportRow& row, bool priority) const;
    void addViolation(const FormulaPlan& plan, std::optional<std::string> numberRes, const CheckPlace& start);

    ControlContext& context_;
    ProtocolWriter& writer_;
    FormulaEvaluator evaluator_;
    bool anyEntry_;
    EventPump pump_;
    std::size_t formulaNumber_ = 0;
    std::optional<std::size_t> lastEntryFormula_;
};

}  // namespace ovidat::controls
