#pragma once

#include <string>

#include "common/Decimal.h"
#include "common/Errors.h"
#include "controls/FormulaStorage.h"

namespace ovidat::controls {

inline constexpr const char* kArgumentMissing = "Не найден один из аргументов выражения!";

// A step without an argument record for one of its sides.
class ArgumentMissingError : public Error {
public:
    ArgumentMissingError() : Error(kArgumentMissing) {}
};

// One argument of a step as the evaluation reads it. Empty state: kind 0, value 0,
// every number -1, every text empty.
struct TFormulaArgumentRecord {
    std::int16_t ArgumentType = atUndefined;  // TArgumentType
    common::Decimal ArgumentValue;
    std::int32_t ResultInExpr = -1;
    std::int64_t IdDTable = -1;
    std::int32_t NumberDTable = -1;
    std::int64_t IdDRow = -1;
    std::int32_t NumberDRow = -1;
    std::int64_t IdDGP = -1;
    std::int32_t NumberDGP = -1;
    std::int64_t IdRef = -1;
    std::string CodeRef;
    std::int64_t IdUOM = -1;
    std::string CodeUOM;
    std::int64_t IdDet = -1;
    std::string CodeDet;
    std::int16_t ObjectType = otNone;  // TFormulaObjectType
    std::int32_t OrderNum = -1;
};

// The argument records of the steps (dataset FormulaArgument), a detail of the
// expression list by (ID_FL, ExprNumber).
class TFormulaArgument : public FormulaStorage<FormulaArgumentDataRecord> {
public:
    TFormulaArgument() : FormulaStorage(&FormulaDatasets::formulaArgument) {}

    // The argument of side 0 (left) or 1 (right) of the current step; raises
    // ArgumentMissingError when the step has no record of that side. NumberArgValue
    // becomes a decimal (empty text: 0; a text that is not a number raises DecimalError).
    TFormulaArgumentRecord GetLeftArgument() const { return argumentOfSide(0); }
    TFormulaArgumentRecord GetRightArgument() const { return argumentOfSide(1); }

    std::int64_t IdFL() const { return readId(&FormulaArgumentDataRecord::ID_FL); }
    std::int32_t ExprNumber() const { return readInt(&FormulaArgumentDataRecord::ExprNumber); }
    std::int32_t TypeArgument() const { return readInt(&FormulaArgumentDataRecord::TYPE_ARGUMENT); }
    std::string NumberArgValue() const { return readText(&FormulaArgumentDataRecord::NumberArgValue); }
    std::int32_t ResultCalculatedInExpr() const { return readInt(&FormulaArgumentDataRecord::ResultCalculatedInExpr); }
    std::int64_t IdDTable() const { return readId(&FormulaArgumentDataRecord::ID_DTABLE); }
    std::int32_t NumberDTable() const { return readInt(&FormulaArgumentDataRecord::NUMBER_DTABLE); }
    std::int64_t IdDRow() const { return readId(&FormulaArgumentDataRecord::ID_DROW); }
    std::int32_t NumberDRow() const { return readInt(&FormulaArgumentDataRecord::NUMBER_DROW); }
    std::int64_t IdDGP() const { return readId(&FormulaArgumentDataRecord::ID_DGP); }
    std::int32_t NumberDGP() const { return readInt(&FormulaArgumentDataRecord::NUMBER_DGP); }
    std::int64_t IdRef() const { return readId(&FormulaArgumentDataRecord::ID_REF); }
    std::string CodeRef() const { return readText(&FormulaArgumentDataRecord::CODE_REF); }
    std::int64_t IdUOM() const { return readId(&FormulaArgumentDataRecord::ID_UOM); }
    std::string CodeUOM() const { return readText(&FormulaArgumentDataRecord::CODE_UOM); }
    std::int32_t TypeObject() const { return readInt(&FormulaArgumentDataRecord::TypeObject); }
    std::int32_t SideArgument() const { return readInt(&FormulaArgumentDataRecord::SIDE_ARGUMENT); }
    std::int64_t IdRefDet() const { return readId(&FormulaArgumentDataRecord::ID_REF_DET); }
    std::string CodeRefDet() const { return readText(&FormulaArgumentDataRecord::CODE_REF_DET); }
    std::int32_t OrderNum() const { return readInt(&FormulaArgumentDataRecord::ORDER_NUM); }

    // Master/detail link: the records of one step.
    void linkToStep(std::int64_t idFl, std::int32_t exprNumber);

private:
    TFormulaArgumentRecord argumentOfSide(std::int16_t side) const;
};

// Converts one dataset record into the argument record.
TFormulaArgumentRecord makeArgumentRecord(const FormulaArgumentDataRecord& r);

}  // namespace ovidat::controls
