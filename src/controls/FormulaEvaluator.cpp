/*
 * Evaluates a prepared formula plan against the report held by the control context. beginFormula
 * fixes the plan and seeds the display map with the constants. Each evaluate call sets the current
 * graph or row and runs the steps in order. Each step reads its two arguments, then either
 * combines them through ExecuteExpression or carries over an argument's message, and stores the
 * outcome under its expression number so that later steps can read it. Template objects are
 * resolved by formula type to a unit and then to a cell, position or block value from the context,
 * and block sums are cached in the context. An object that finds no unit makes the formula not
 * applicable and stops the run; comparison steps are recorded for the step protocol.
 */
#include "controls/FormulaEvaluator.h"

#include <algorithm>
#include <optional>

#include "controls/ControlTexts.h"
#include "controls/ExecuteExpression.h"
#include "reports/GraphCellIndex.h"
#include "templates/AttributeValues.h"

namespace ovidat::controls {

namespace {

using common::Decimal;
using templates::idOrNone;

// Relies on the comparison operation constants forming one contiguous range from opGreater to
// opNotEqu.
bool isComparison(int operation)
{
    return operation >= opGreater && operation <= opNotEqu;
}

// Operations that take over the message of a failed argument instead of computing.
bool passesMessagesOn(int operation)
{
    return (operation >= opMul && operation <= opNotEqu) || operation == opRound;
}

// The mode decides how blockValue finds units. It is also part of the block cache key, so the same
// row and graph summed for both formula types are cached apart.
enum BlockMode { kGraphFormulaBlock = 0, kCellFormulaBlock = 1 };

}  // namespace

void FormulaEvaluator::beginFormula(const FormulaPlan& plan)
{
    // Only the pointer is kept, so the plan must outlive every evaluation and every call of
    // renderedText.
    plan_ = &plan;
    display_.clear();
    // Constants are written once per formula; later evaluations only overwrite the items of
    // template objects.
    for (const auto& [item, value] : plan.constants) display_.setText(item, documentValueText(value));
}

bool FormulaEvaluator::evaluateGraph(std::int64_t idGraph)
{
    // Only graph formulas read currentGraph_; the other entry points set it to -1.
    currentGraph_ = idGraph;
    currentRow_ = nullptr;
    return run();
}

bool FormulaEvaluator::evaluateRow(reports::RowsTable::Position row)
{
    currentGraph_ = -1;
    // rowObject dereferences currentRow_, so row formulas must be evaluated through evaluateRow.
    currentRow_ = &context_.rows()[row];
    currentRowPosition_ = row;
    return run();
}

bool FormulaEvaluator::evaluateCell()
{
    currentGraph_ = -1;
    currentRow_ = nullptr;
    return run();
}

bool FormulaEvaluator::run()
{
    // Everything here is reset first, so results, recorded steps and the final value always
    // describe the last evaluation only.
    results_.clear();
    recorded_.clear();
    final_ = Decimal();
    applicable_ = true;
    unitFromGraph_ = true;
    // Assigns false and returns it; without a plan nothing is evaluated.
    if (plan_ == nullptr) return applicable_ = false;
    // A formula without steps keeps the final value 0: it is violated, so a damaged formula
    // never lets a report pass unchecked.
    for (const FormulaPlan::Step& step : plan_->steps) {
        runStep(step);
        // The run stops at the first step that made the formula not applicable. final_ then keeps
        // the previous step's value, because runStep returns before assigning it.
        if (!applicable_) break;
    }
    return applicable_;
}

void FormulaEvaluator::runStep(const FormulaPlan::Step& step)
{
    // A step whose reading failed raises its stored error only when reached, so the earlier steps
    // have already run.
    if (step.readError) std::rethrow_exception(step.readError);
    std::string leftFailure;
    std::string rightFailure;
    // The left argument is read first; if it makes the formula not applicable, the right one is
    // neither read nor displayed.
    const Decimal left = argumentValue(step.left, leftFailure);
    if (!applicable_) return;
    const Decimal right = argumentValue(step.right, rightFailure);
    if (!applicable_) return;
    const bool objectFailed = !leftFailure.empty() || !rightFailure.empty();
    // A template object's own failure takes precedence; otherwise the message comes from the
    // earlier step this argument refers to, if any.
    const std::string* leftMessage = !leftFailure.empty() ? &leftFailure : failedMessage(step.left.record);
    const std::string* rightMessage = !rightFailure.empty() ? &rightFailure : failedMessage(step.right.record);
    TResultInExprRecord outcome;
    // A template object whose value cannot be had fails its step whatever the operation.
    if (objectFailed || (passesMessagesOn(step.operation) && (leftMessage != nullptr || rightMessage != nullptr))) {
        // When the left side has no message the condition guarantees that the right side has one,
        // so the dereference is valid.
        outcome.ErrorMsg = leftMessage != nullptr ? *leftMessage : *rightMessage;
    } else {
        // For operations outside passesMessagesOn, a referenced step's message does not stop
        // computing: its stored value is used.
        ExecuteExpression(step.operation, left, outcome.ErrorMsg, outcome.Value, right);
    }
    // Only comparisons go into the protocol; the failed flags record whether a message was present
    // on each side.
    if (isComparison(step.operation)) {
        recorded_.push_back({step.operation, left, right, leftMessage != nullptr, rightMessage != nullptr,
                             leftMessage != nullptr ? *leftMessage : std::string(),
                             rightMessage != nullptr ? *rightMessage : std::string(), outcome.Value});
    }
    // The final value is the last step's value, even when that step failed with a message and kept
    // a default Value.
    final_ = outcome.Value;
    const auto it = std::find_if(results_.begin(), results_.end(),
                                 [&](const auto& entry) { return entry.first == step.exprNumber; });
    // A repeated expression number overwrites the earlier result, so later steps read the newest
    // one.
    if (it != results_.end())
        it->second = std::move(outcome);
    else
        results_.emplace_back(step.exprNumber, std::move(outcome));
}

const TResultInExprRecord* FormulaEvaluator::result(std::int32_t exprNumber) const
{
    // Returns a pointer into results_, which an append can move; runStep copies the messages it
    // needs before appending.
    for (const auto& [number, record] : results_)
        if (number == exprNumber) return &record;
    return nullptr;
}

const std::string* FormulaEvaluator::failedMessage(const TFormulaArgumentRecord& a) const
{
    // Only calculated-number arguments pass a step's message on; boolean arguments read the step's
    // value without it.
    if (a.ArgumentType != atCalculatedNumber) return nullptr;
    const TResultInExprRecord* r = result(a.ResultInExpr);
    return r != nullptr && !r->ErrorMsg.empty() ? &r->ErrorMsg : nullptr;
}

Decimal FormulaEvaluator::argumentValue(const FormulaPlan::Argument& argument, std::string& failure)
{
    const TFormulaArgumentRecord& a = argument.record;
    switch (a.ArgumentType) {
        case atNumber:
        case atConst:
            return a.ArgumentValue;
        case atBoolean:
        // A reference to a step that has not run yet reads as 0.
        case atCalculatedNumber: {
            const TResultInExprRecord* r = result(a.ResultInExpr);
            return r != nullptr ? r->Value : Decimal();
        }
        case atTemplateObject: {
            Decimal value;
            try {
                value = objectValue(a);
            } catch (const common::DecimalError& error) {
                // A block or children sum beyond the decimal type: the object shows the message.
                if (error.kind() != common::DecimalError::Kind::Overflow) throw;
                failure = error.what();
                display_.setText(argument.displayItem, failure);
                return Decimal();
            }
            // An object that found no unit leaves its display item unchanged.
            if (applicable_) display_.setValue(argument.displayItem, value);
            return value;
        }
        default:
            return Decimal();
    }
}

Decimal FormulaEvaluator::objectValue(const TFormulaArgumentRecord& a)
{
    // Unknown formula types give 0 for every template object.
    switch (plan_->formulaType) {
        case ftGraph:
            return graphObject(a);
        case ftCell:
            return cellObject(a);
        case ftRow:
            return rowObject(a);
        default:
            return Decimal();
    }
}

std::int64_t FormulaEvaluator::tableUnit(std::int64_t idTable, bool& priority) const
{
    const templates::DescriptionTableRecord* table = context_.table(idTable);
    // priority is true only for a known table with IS_PRIORITY_ROW equal to 1; an unknown table
    // gives unit -1.
    priority = table != nullptr && table->IS_PRIORITY_ROW == 1;
    return table != nullptr ? idOrNone(table->ID_UOM) : -1;
}

// A reference position's cell of a reference-block row: the position must exist; a position
// of complete total without an own value counts with the sum of its children.
Decimal FormulaEvaluator::referenceCellValue(const templates::DescriptionRowRecord& row, std::int64_t idRef,
                                             std::int64_t idGraph, std::int64_t unit)
{
    const std::int64_t list = idOrNone(row.ID_REFLST);
    // A missing position raises an error rather than making the formula not applicable.
    if (context_.position(list, idRef) == nullptr) throw reports::PositionNotFoundError();
    const reports::TGraphCellRecord key{idOrNone(row.ID_DROW), -1, idGraph, idRef, unit, 3};
    return context_.positionValue(key, true, true);
}

Decimal FormulaEvaluator::graphObject(const TFormulaArgumentRecord& a)
{
    const std::int64_t graph = currentGraph_;
    const templates::DescriptionRowRecord* row = context_.templateRow(a.IdDRow);
    // Row type 3, or row type 4 with a position given, is read as one position cell; every other
    // row is summed as a block.
    const bool positionRow = row != nullptr && (row->TYPE_ROW == 3 || (row->TYPE_ROW == 4 && a.IdRef != -1));
    // Graph formulas pass the table id as the unit source, and blockValue resolves a unit for each
    // report row.
    if (!positionRow) return blockValue(a.IdDRow, graph, plan_->idTable, kGraphFormulaBlock);
    // Units are taken in this order: the graph's own unit; then, in a priority-row table, the
    // object's IdUOM; otherwise the table's unit. For example, a graph without a unit in a
    // priority table with IdUOM 12 gives unit 12.
    std::int64_t unit = context_.graphUnit(graph);
    if (unit == -1) {
        bool priority = false;
        const std::int64_t ofTable = tableUnit(plan_->idTable, priority);
        unit = priority ? a.IdUOM : ofTable;
    }
    if (unit == -1) {
        notApplicable();
        return Decimal();
    }
    return referenceCellValue(*row, a.IdRef, graph, unit);
}

Decimal FormulaEvaluator::cellObject(const TFormulaArgumentRecord& a)
{
    // An object bound to a detailing position applies only while the context is on that position;
    // -1 means any position.
    if (a.IdDet != -1 && a.IdDet != context_.detailingPosition()) {
        notApplicable();
        return Decimal();
    }
    const templates::DescriptionRowRecord* row = context_.templateRow(a.IdDRow);
    const bool positionRow = row != nullptr && (row->TYPE_ROW == 3 || (row->TYPE_ROW == 4 && a.IdRef != -1));
    std::int64_t unit = context_.graphUnit(a.IdDGP);
    if (unit == -1) {
        bool priority = false;
        const std::int64_t ofTable = tableUnit(a.IdDTable, priority);
        // A non-priority table gives its own unit. In a priority table, a position row uses the
        // object's unit and a block row uses the template row's unit.
        if (!priority)
            unit = ofTable;
        else if (positionRow)
            unit = a.IdUOM;
        else
            unit = row != nullptr ? idOrNone(row->ID_UOM) : -1;
    }
    if (unit == -1) {
        notApplicable();
        return Decimal();
    }
    if (positionRow) return referenceCellValue(*row, a.IdRef, a.IdDGP, unit);
    // The unit resolved here is passed as the unit source, so every row of the block is read with
    // the same unit.
    return blockValue(a.IdDRow, a.IdDGP, unit, kCellFormulaBlock);
}

// The sum of a graph's cells over all report rows of a template row. Graph formulas take
// the unit per row (the graph's, else the row's in a priority-row table, else the table's);
// cell formulas pass one unit for all rows.
Decimal FormulaEvaluator::blockValue(std::int64_t idRow, std::int64_t idGraph, std::int64_t unitSource, int mode)
{
    // unitSource is a table id in graph mode and a unit in cell mode, and mode is part of the key,
    // so the two meanings never share an entry.
    const ControlContext::BlockSumKey key{idRow, idGraph, unitSource, mode};
    // The read is noted before the cache lookup, so a cache hit is noted as well.
    context_.noteRead({ReadKey::kBlock, idRow, idGraph, -1});
    if (const ControlContext::BlockSum* known = context_.findBlockSum(key)) {
        // A cached block that was not applicable makes the current formula not applicable too.
        if (!known->applicable) notApplicable();
        return known->value;
    }
    ControlContext::BlockSum sum;
    bool priority = false;
    const std::int64_t graphUnit = context_.graphUnit(idGraph);
    // Only graph mode needs the table; in cell mode priority stays false and ofTable stays unused.
    const std::int64_t ofTable = mode == kGraphFormulaBlock ? tableUnit(unitSource, priority) : -1;
    struct Pause {  // the block was noted as a whole, not each of its cells
        ControlContext& context;
        explicit Pause(ControlContext& c) : context(c) { context.pauseRecording(); }
        ~Pause() { context.resumeRecording(); }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
    };
    // Held in an optional so recording resumes before the sum is stored; if a cell read throws,
    // the destructor still resumes it.
    std::optional<Pause> pause(std::in_place, context_);
    for (reports::RowsTable::Position p : context_.rowsOfTemplateRow(idRow)) {
        const reports::ReportRow& reportRow = context_.rows()[p];
        std::int64_t unit = unitSource;
        if (mode == kGraphFormulaBlock)
            unit = graphUnit != -1 ? graphUnit : (priority ? rowId(reportRow.ID_UOM) : ofTable);
        // A row without a unit ends the loop. The partial sum is cached as not applicable and
        // returned.
        if (unit == -1) {
            sum.applicable = false;
            break;
        }
        // If this addition throws, storeBlockSum is skipped and the block stays uncached.
        sum.value += context_.cellValue(p, unit, idGraph, idRow);
    }
    pause.reset();
    if (!sum.applicable) notApplicable();
    const Decimal value = sum.value;
    context_.storeBlockSum(key, std::move(sum));
    return value;
}

Decimal FormulaEvaluator::rowObject(const TFormulaArgumentRecord& a)
{
    const reports::ReportRow& w = *currentRow_;
    const std::int64_t graph = a.IdDGP;
    std::int64_t unit = context_.graphUnit(graph);
    if (unit == -1) {
        // Cleared as soon as any object falls back to the table or row unit, and never set back
        // during the same run.
        unitFromGraph_ = false;
        bool priority = false;
        const std::int64_t ofTable = tableUnit(plan_->idTable, priority);
        unit = priority ? rowId(w.ID_UOM) : ofTable;
    }
    if (unit == -1) {
        notApplicable();
        return Decimal();
    }
    const std::int64_t templateRowId = rowId(w.ID_DROW);
    // Rows other than types 3 and 5 read their own cell directly at the current row position.
    if (w.TYPE_ROW != 3 && w.TYPE_ROW != 5) return context_.cellValue(currentRowPosition_, unit, graph, templateRowId);
    const std::int64_t position = rowId(w.ID_REF);
    // A position missing from the row's list raises an error, as in referenceCellValue.
    if (context_.position(rowId(w.ID_REFLST), position) == nullptr) throw reports::PositionNotFoundError();
    const templates::DescriptionRowRecord* row = context_.templateRow(templateRowId);
    const bool fillsTotals = row != nullptr && row->IS_FILL_FULL_RESULT == 1;
    const reports::TGraphCellRecord key{templateRowId, -1,   graph,
                                        position,      unit, static_cast<std::uint8_t>(w.TYPE_ROW)};
    return context_.positionValue(key, !fillsTotals, false, currentRowPosition_);
}

std::vector<TExpressionStepRecord> FormulaEvaluator::steps() const
{
    std::vector<TExpressionStepRecord> out;
    out.reserve(recorded_.size());
    for (const RecordedStep& s : recorded_) {
        TExpressionStepRecord r;
        // A side that failed shows its message instead of a number.
        const std::string left = s.leftFailed ? s.leftMessage : valueText(s.left);
        const std::string right = s.rightFailed ? s.rightMessage : valueText(s.right);
        r.Value = replaceLogicalSigns(left + "   " + std::string(operationSign(s.operation)) + "   " + right);
        if (s.leftFailed || s.rightFailed) {
            // A failed side has no usable number, so no difference is shown.
            r.Result = "?";
        } else {
            r.Result = differenceText(s.left, s.right);
        }
        // The result is truncated before the test: for example, 1 gives true and 0 gives false.
        r.BoolResult = s.result.truncate() == Decimal::fromInt(1);
        out.push_back(std::move(r));
    }
    return out;
}

std::string FormulaEvaluator::renderedText() const
{
    // Without a plan the rendered text is empty.
    return plan_ == nullptr ? std::string() : RenderParsedText(plan_->parsedText, display_);
}

}  // namespace ovidat::controls
