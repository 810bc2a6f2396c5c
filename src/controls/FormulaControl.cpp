/*
 * Runs the formula checks of a control. run walks the formula list and skips formulas whose
 * detailing positions leave out the report's position. Each remaining formula goes to the
 * evaluator once per graph of its table, once per row of its table, or once for a cell formula. A
 * check fails where the evaluator finds the formula applicable and its final value zero. Each
 * failure becomes a protocol entry with a place and, in step-by-step mode, the evaluation steps.
 * addViolation and rowNumberRes read the evaluator's state from the last evaluate call, so they
 * must come straight after that call.
 */
#include "controls/FormulaControl.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "controls/RowFilter.h"
#include "templates/AttributeValues.h"
#include "templates/OrderGraphPrograph1.h"

namespace ovidat::controls {

namespace {

// Hash for (ID_DROW, ID_REF) pairs, used in the unitFromGraph set: the first hash times 31, XORed
// with the second.
struct PairHash {
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const
    {
        return std::hash<std::int64_t>()(k.first) * 31u ^ std::hash<std::int64_t>()(k.second);
    }
};

// "%d" of a row's number field: 0 when the field is empty.
std::string number(std::int32_t value)
{
    // isNull is tested before formatting, so an empty field prints as "0" and never as its
    // empty-marker value.
    return std::to_string(reports::isNull(value) ? 0 : value);
}

}  // namespace

bool FormulaControl::run(TFormulaList& list)
{
    bool passed = true;
    for (bool more = list.first(); more; more = list.next()) {
        // The counter also advances for skipped formulas, so each formula of the list gets its own
        // number; addViolation compares this number with lastEntryFormula_ to start a new protocol
        // group.
        ++formulaNumber_;
        const FormulaPlan plan = FormulaPlan::read(list);
        if (skippedByDetailing(plan)) continue;
        evaluator_.beginFormula(plan);
        bool failed = false;
        switch (plan.formulaType) {
            case ftGraph:
                failed = runGraphFormula(plan);
                break;
            case ftRow:
                failed = runRowFormula(plan);
                break;
            case ftCell:
                failed = runCellFormula(plan);
                break;
            default:
                break;
        }
        // Only level-0 failures change the result; failures of other levels are still written to
        // the protocol.
        if (failed && plan.controlLevel == 0) passed = false;
        // The pump runs after each evaluated formula; formulas skipped by detailing never reach
        // it.
        if (pump_) pump_();
    }
    return passed;
}

bool SkippedByDetailing(const ControlContext& context, const FormulaPlan& plan)
{
    const auto& templates = context.data().formTemplate;
    // A detailing list exists only when the first form template has an ID_REFLST. Without one, or
    // when the formula names no positions, nothing is skipped; otherwise the formula runs only if
    // the report's detailing position is among its positions.
    const bool detailingList = !templates.empty() && templates::idOrNone(templates.front().ID_REFLST) != -1;
    if (!detailingList || plan.detailing.empty()) return false;
    return std::find(plan.detailing.begin(), plan.detailing.end(), context.detailingPosition()) ==
           plan.detailing.end();
}

bool FormulaControl::skippedByDetailing(const FormulaPlan& plan) const
{
    return SkippedByDetailing(context_, plan);
}

bool FormulaControl::priorityTable(std::int64_t idTable) const
{
    const auto* table = context_.table(idTable);
    return table != nullptr && table->IS_PRIORITY_ROW == 1;
}

bool FormulaControl::runGraphFormula(const FormulaPlan& plan)
{
    // A formula with no table checks nothing and counts as passed.
    if (plan.idTable == -1) return false;
    std::vector<std::pair<std::int64_t, std::int32_t>> graphs;
    // The graph ids and their display numbers are collected first; the number n becomes the "Гр.
    // n" label of a violation.
    templates::forEachNumberedGraph(
        context_.data(), plan.idTable,
        [&](const templates::DescriptionGraphPRecord& g, std::int32_t n) { graphs.emplace_back(g.ID_DGP, n); });
    bool failed = false;
    for (const auto& [graph, order] : graphs) {
        // With filters, only graphs whose ID_DGP appears in some filter record are checked; with
        // no filters, every graph of the table is checked.
        if (!plan.filters.empty() &&
            std::none_of(plan.filters.begin(), plan.filters.end(), [graph = graph](const FormulaFilterRecord& f) {
                return templates::idOrNone(f.ID_DGP) == graph;
            }))
            continue;
        // evaluateGraph returning false means the formula does not apply to this graph; a nonzero
        // final value means the check held. Only an applicable zero result is a violation.
        if (!evaluator_.evaluateGraph(graph) || !evaluator_.finalValue().isZero()) continue;
        CheckPlace place;
        place.idDTable = plan.idTable;
        place.idDGP = graph;
        addViolation(plan, "Гр. " + std::to_string(order), place);
        failed = true;
    }
    return failed;
}

bool FormulaControl::runRowFormula(const FormulaPlan& plan)
{
    if (plan.idTable == -1) return false;
    std::optional<RowFilter> filter;
    // The RowFilter is built only when the formula has filters; an empty optional lets every row
    // through.
    if (!plan.filters.empty()) filter.emplace(plan.filters, context_.data(), context_.branches());
    const bool priority = priorityTable(plan.idTable);
    std::unordered_set<std::pair<std::int64_t, std::int64_t>, PairHash> unitFromGraph;
    bool failed = false;
    for (reports::RowsTable::Position p : context_.rowsOfTable(plan.idTable)) {
        const reports::ReportRow& row = context_.rows()[p];
        if (filter && !filter->passes(row)) continue;
        // Rows of type 3 or 5 carry a position (ID_REF) and are the only rows covered by the
        // priority-table rule below.
        const bool positionRow = row.TYPE_ROW == 3 || row.TYPE_ROW == 5;
        const std::pair<std::int64_t, std::int64_t> position(rowId(row.ID_DROW), rowId(row.ID_REF));
        // In a priority table, once a (row, position) pair has been evaluated with its unit taken
        // from the graph, later report rows with the same pair are skipped. For example, two rows
        // 500 with position '10.11' in different units give one check, not two.
        if (priority && positionRow && unitFromGraph.contains(position)) continue;
        const bool applicable = evaluator_.evaluateRow(p);
        // The pair is recorded whether or not the evaluation applied or passed, so the skip above
        // depends only on how the unit was taken.
        if (priority && positionRow && evaluator_.unitFromGraph()) unitFromGraph.insert(position);
        if (!applicable || !evaluator_.finalValue().isZero()) continue;
        CheckPlace place;
        place.idDTable = rowId(row.ID_DTABLE);
        place.idDRow = rowId(row.ID_DROW);
        place.idRowRpt = row.ID_ROWRPT;
        place.idRef = rowId(row.ID_REF);
        addViolation(plan, rowNumberRes(row, priority), place);
        failed = true;
    }
    return failed;
}

bool FormulaControl::runCellFormula(const FormulaPlan& plan)
{
    // A cell formula is evaluated once, and its violation gets an empty place and no number text.
    if (!evaluator_.evaluateCell() || !evaluator_.finalValue().isZero()) return false;
    addViolation(plan, std::nullopt, CheckPlace{});
    return true;
}

std::string RowNumberRes(const ControlContext& context, const reports::ReportRow& row, bool priority,
                         bool unitFromGraph)
{
    const std::string code = number(row.CODE_DROW);
    // Rows of type 2 add their NUMBER_ROW after the code, e.g. "Стр. 300, 2".
    if (row.TYPE_ROW == 2) return "Стр. " + code + ", " + number(row.NUMBER_ROW);
    if (row.TYPE_ROW != 3 && row.TYPE_ROW != 5) return "Стр. " + code;
    const auto* position = context.position(rowId(row.ID_REFLST), rowId(row.ID_REF));
    // An unknown position prints as empty quotes rather than dropping the part.
    std::string text = "Стр. " + code + ", '" + (position != nullptr ? std::string(position->CODE_REF) : "") + "'";
    // The unit is left out when it came from the graph in a priority table, or when the row has no
    // unit name.
    if (!(priority && unitFromGraph) && !row.NAME_UOM.empty()) text += ", '" + row.NAME_UOM + "'";
    return text;
}

std::string FormulaControl::rowNumberRes(const reports::ReportRow& row, bool priority) const
{
    // unitFromGraph is read from the evaluator's last evaluation, so this must run before any
    // other row is evaluated.
    return RowNumberRes(context_, row, priority, evaluator_.unitFromGraph());
}

void FormulaControl::addViolation(const FormulaPlan& plan, std::optional<std::string> numberRes,
                                  const CheckPlace& start)
{
    ProtocolEntry entry;
    // The first entry of a formula opens a new group. A delimiter goes before it only if some
    // entry was already written, including entries from the automatic control that ran earlier.
    const bool sameFormula = lastEntryFormula_ == formulaNumber_;
    entry.newFormula = !sameFormula;
    entry.delimFormula = !sameFormula && anyEntry_;
    entry.comment = plan.formulaComment;
    entry.controlLevel = plan.controlLevel;
    entry.fString = plan.formulaText + ":";
    entry.numberFormula = "Контроль " + std::to_string(plan.orderNum);
    entry.numberRes = std::move(numberRes);
    common::XmlNode exec = writer_.addEntry(entry);
    if (writer_.stepByStep()) {
        const std::vector<TExpressionStepRecord> steps = evaluator_.steps();
        // Steps are numbered from 1 in the order the evaluator returns them.
        for (std::size_t i = 0; i < steps.size(); ++i)
            ProtocolWriter::addStep(exec, steps[i].Value, steps[i].Result, std::to_string(i + 1), steps[i].BoolResult,
                                    &steps[i].Value);
    }
    ProtocolWriter::addStepResult(exec, evaluator_.renderedText());
    // The place starts from the plan and the given start, is filled out from the context, and is
    // then written under the entry.
    WritePlace(exec, CompletePlace(context_, PlanPlace(plan, start)));
    lastEntryFormula_ = formulaNumber_;
    anyEntry_ = true;
}

}  // namespace ovidat::controls
