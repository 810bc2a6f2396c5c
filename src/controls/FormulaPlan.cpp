/*
 * Copies the current record of a formula list into a self-contained FormulaPlan that later
 * evaluation can use after the list has moved on. read takes the header fields first and stops
 * there when the list has no object dataset. Otherwise it walks each detail cursor from first() to
 * its end, collecting constants, detailing codes and filter records. It then hands the expression
 * list to readSteps, which resolves every template-object argument to its display-map key through
 * the object list.
 */
#include "controls/FormulaPlan.h"

namespace ovidat::controls {

namespace {

// The display-map key of a template object: its ORDER_NUM when the object list holds it
// with the coordinates the formula kind looks at, else -1.
std::int32_t displayItem(const TFormulaObject& objects, std::int32_t formulaType, const TFormulaArgumentRecord& a)
{
    // Only template-object arguments have a map key; any other argument type keeps -1.
    if (a.ArgumentType != atTemplateObject) return -1;
    // Each formula kind matches on different coordinates: ftRow on IdDGP and OrderNum, ftGraph on
    // IdDRow, IdRef and IdUOM, ftCell on all five ids plus OrderNum.
    switch (formulaType) {
        case ftRow:
            return objects.GetArgumentOrder(a.IdDGP, a.OrderNum);
        case ftGraph:
            return objects.GetArgumentOrder(a.IdDRow, a.IdRef, a.IdUOM, a.OrderNum);
        case ftCell:
            return objects.GetArgumentOrder(a.IdDTable, a.IdDGP, a.IdDRow, a.IdRef, a.IdUOM, a.OrderNum);
        default:
            return -1;
    }
}

void readSteps(TExpessionList& steps, const TFormulaObject& objects, FormulaPlan& plan)
{
    for (bool more = steps.first(); more; more = steps.next()) {
        // The step is appended before its arguments are read, so a step whose read fails keeps its
        // place in the sequence with its number and operation.
        FormulaPlan::Step& step = plan.steps.emplace_back();
        step.exprNumber = steps.ExpressionNumber();
        step.operation = static_cast<std::int16_t>(steps.Operation());
        // A failed argument read is stored in the step instead of thrown, so the rest of the plan
        // is still read.
        try {
            step.left.record = steps.FormulaArgument().GetLeftArgument();
            step.right.record = steps.FormulaArgument().GetRightArgument();
            step.left.displayItem = displayItem(objects, plan.formulaType, step.left.record);
            step.right.displayItem = displayItem(objects, plan.formulaType, step.right.record);
        } catch (...) {
            step.readError = std::current_exception();
        }
    }
}

}  // namespace

FormulaPlan FormulaPlan::read(TFormulaList& list)
{
    FormulaPlan plan;
    plan.idFl = list.IdFL();
    plan.orderNum = list.OrderNum();
    plan.controlLevel = list.ControlLevel();
    plan.formulaType = list.FORMULA_TYPE();
    plan.formulaText = list.FormulaText();
    plan.formulaComment = list.FORMULA_COMMENT();
    plan.parsedText = list.PARSED_TEXT();
    // Without an object dataset the plan has only header fields: no steps, constants, detailing or
    // filters, and idTable stays -1.
    if (list.FormulaObject() == nullptr) return plan;

    TFormulaObject& objects = *list.FormulaObject();
    // An empty object list leaves -1, for which LiveControl adds no units to a row or graph
    // formula.
    plan.idTable = objects.first() ? objects.IdDTable() : -1;
    TFormulaConstantList& constants = *list.FormulaConstantList();
    for (bool more = constants.first(); more; more = constants.next())
        plan.constants.emplace_back(constants.OrderNum(), constants.ValueVarLst());
    TFormulaDetailing& detailing = *list.FormulaDetailing();
    for (bool more = detailing.first(); more; more = detailing.next()) plan.detailing.push_back(detailing.IdRef());
    TFormulaFilter& filters = *list.FormulaFilter();
    for (bool more = filters.first(); more; more = filters.next()) plan.filters.push_back(*filters.currentRecord());
    readSteps(*list.ExpessionList(), objects, plan);
    return plan;
}

}  // namespace ovidat::controls
