#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/Decimal.h"
#include "controls/ControlContext.h"
#include "controls/DisplayMap.h"
#include "controls/FormulaPlan.h"

namespace ovidat::controls {

// Result of one step: its value and, when it failed, the message.
struct TResultInExprRecord {
    common::Decimal Value;
    std::string ErrorMsg;
};

// One comparison step as the step-by-step protocol shows it.
struct TExpressionStepRecord {
    std::string Step;    // written empty
    std::string Value;   // left text, sign, right text
    std::string Result;  // the difference, "?" when an argument failed
    bool BoolResult = false;
};

// Evaluates one formula over the current report: once per graph (graph formula), per
// report row (row formula) or once (cell formula). Keeps the step results, the recorded
// comparison steps and the display map of the last evaluation.
class FormulaEvaluator {
public:
    explicit FormulaEvaluator(ControlContext& context) : context_(context) {}

    // Starts a formula: clears the display map and puts the formula's constants into it.
    void beginFormula(const FormulaPlan& plan);
    // Each returns whether the formula stayed applicable; raises the errors of reading and
    // of locating positions.
    bool evaluateGraph(std::int64_t idGraph);
    bool evaluateRow(reports::RowsTable::Position row);
    bool evaluateCell();

    const common::Decimal& finalValue() const { return final_; }
    bool applicable() const { return applicable_; }
    // Whether every template object of the last row evaluation took its unit from its graph.
    bool unitFromGraph() const { return unitFromGraph_; }
    const TDisplayMap& displayMap() const { return display_; }
    // Result of a step of the last evaluation; nullptr when it has none.
    const TResultInExprRecord* result(std::int32_t exprNumber) const;
    // The comparison steps of the last evaluation.
    std::vector<TExpressionStepRecord> steps() const;
    // PARSED_TEXT of the formula with the values of the last evaluation.
    std::string renderedText() const;

private:
    struct RecordedStep {
        std::int16_t operation;
        common::Decimal left;
        common::Decimal right;
        bool leftFailed;  // a kind-5 argument whose step has a message
        bool rightFailed;
        std::string leftMessage;
        std::string rightMessage;
        common::Decimal result;
    };

    bool run();
    void runStep(const FormulaPlan::Step& step);
    // `failure` gets the message of a template object whose value overflows the decimal type.
    common::Decimal argumentValue(const FormulaPlan::Argument& argument, std::string& failure);
    common::Decimal objectValue(const TFormulaArgumentRecord& a);
    common::Decimal graphObject(const TFormulaArgumentRecord& a);
    common::Decimal cellObject(const TFormulaArgumentRecord& a);
    common::Decimal rowObject(const TFormulaArgumentRecord& a);
    common::Decimal blockValue(std::int64_t idRow, std::int64_t idGraph, std::int64_t unitSource, int mode);
    common::Decimal referenceCellValue(const templates::DescriptionRowRecord& row, std::int64_t idRef,
                                       std::int64_t idGraph, std::int64_t unit);
    const std::string* failedMessage(const TFormulaArgumentRecord& a) const;
    std::int64_t tableUnit(std::int64_t idTable, bool& priority) const;
    void notApplicable() { applicable_ = false; }

    ControlContext& context_;
    const FormulaPlan* plan_ = nullptr;
    TDisplayMap display_;
    std::vector<std::pair<std::int32_t, TResultInExprRecord>> results_;
    std::vector<RecordedStep> recorded_;
    common::Decimal final_;
    bool applicable_ = true;
    bool unitFromGraph_ = true;
    std::int64_t currentGraph_ = -1;
    const reports::ReportRow* currentRow_ = nullptr;
    reports::RowsTable::Position currentRowPosition_ = reports::RowsTable::kNone;
};

}  // namespace ovidat::controls
