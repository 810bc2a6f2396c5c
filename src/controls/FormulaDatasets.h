#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "templates/TemplateDatasets.h"
#include "templates/TemplateDocument.h"

// The datasets projected from TEMPLATE_ROOT/FORMULA_ROOT of a template document:
// flat records in vectors, each vector in its dataset's index order; texts point
// into one string pool owned by the datasets object. Empty integer fields hold
// templates::kEmpty<T>.
namespace ovidat::controls {

using templates::kEmpty;

// Operation codes of a step (names "ttMul" ... "ttRound"); -1 for any other name.
enum TOperation : std::int16_t {
    opUnknown = -1,
    opMul = 0,
    opDiv = 1,
    opPlus = 2,
    opMinus = 3,
    opGreater = 4,
    opEquGreater = 5,
    opLess = 6,
    opEquLess = 7,
    opEqu = 8,
    opNotEqu = 9,
    opAnd = 10,
    opOr = 11,
    opEquivalence = 12,
    opImplication = 13,
    opNot = 14,
    opTree = 15,
    opRound = 16,
};

// Argument kinds (ArgType names).
enum TArgumentType : std::int16_t {
    atUnknownLeft = -1,  // an unknown name on the left side
    atUndefined = 0,
    atNumber = 1,
    atConst = 2,
    atTemplateObject = 3,
    atBoolean = 4,
    atCalculatedNumber = 5,
};

// Kind of an item (TypeObject): GraphReportItem, RowReportItem, GraphCellReportItem; -1 none.
enum TFormulaObjectType : std::int16_t {
    otNone = -1,
    otGraph = 0,
    otRow = 1,
    otGraphCell = 2,
};

// Formula kinds (FORMULA_TYPE).
enum TFormulaType : std::int16_t {
    ftRow = 0,
    ftGraph = 1,
    ftCell = 2,
};

// The operation code of an operation name; -1 for any other name.
std::int16_t operationCode(std::string_view name);
// The operation name of a code ("ttMul" ...); empty for an unknown code.
std::string_view operationName(int code);
// The sign of an operation in texts: "?" for -1 and unknown codes.
std::string_view operationSign(int code);
// The argument kind of a name: -1 (left side) or 0 (right side) for any other name.
std::int16_t argumentTypeCode(std::string_view name, bool rightSide);
std::string_view argumentTypeName(int code);

struct FormulaListRecord {
    std::int64_t ID_FL = kEmpty<std::int64_t>;
    std::int32_t ORDER_NUM = kEmpty<std::int32_t>;
    std::int32_t CONTROL_LEVEL = kEmpty<std::int32_t>;
    std::int16_t FORMULA_TYPE = kEmpty<std::int16_t>;
    std::string_view FORMULA_TEXT;
    std::string_view FORMULA_COMMENT;
    std::string_view PARSED_TEXT;
};

struct ExpressionListRecord {
    std::int64_t ID_FL = kEmpty<std::int64_t>;
    std::int32_t ExprNumber = kEmpty<std::int32_t>;
    std::int16_t Operation = kEmpty<std::int16_t>;
};

// The coordinates every item-based dataset carries.
struct FormulaItemFields {
    std::int64_t ID_DTABLE = kEmpty<std::int64_t>;
    std::int32_t NUMBER_DTABLE = kEmpty<std::int32_t>;
    std::int64_t ID_DROW = kEmpty<std::int64_t>;
    std::int32_t NUMBER_DROW = kEmpty<std::int32_t>;
    std::int64_t ID_DGP = kEmpty<std::int64_t>;
    std::int32_t NUMBER_DGP = kEmpty<std::int32_t>;
    std::int64_t ID_REF = kEmpty<std::int64_t>;
    std::string_view CODE_REF;
    std::int64_t ID_UOM = kEmpty<std::int64_t>;
    std::string_view CODE_UOM;
};

struct FormulaArgumentDataRecord : FormulaItemFields {
    std::int64_t ID_FL = kEmpty<std::int64_t>;
    std::int32_t ExprNumber = kEmpty<std::int32_t>;
    std::int16_t TYPE_ARGUMENT = kEmpty<std::int16_t>;
    std::string_view NumberArgValue;
    std::int32_t ResultCalculatedInExpr = kEmpty<std::int32_t>;
    std::int16_t TypeObject = kEmpty<std::int16_t>;
    std::int16_t SIDE_ARGUMENT = kEmpty<std::int16_t>;
    std::int64_t ID_REF_DET = kEmpty<std::int64_t>;
    std::string_view CODE_REF_DET;
    std::int32_t ORDER_NUM = kEmpty<std::int32_t>;
};

struct FormulaObjectRecord : FormulaItemFields {
    std::int16_t TypeObject = kEmpty<std::int16_t>;
    std::int64_t ID_FL = kEmpty<std::int64_t>;
    std::int32_t ORDER_NUM = kEmpty<std::int32_t>;
};

struct FormulaFilterRecord : FormulaItemFields {
    std::int64_t ID_FL = kEmpty<std::int64_t>;
    std::int32_t ExprNumber = kEmpty<std::int32_t>;
    std::int16_t Operation = kEmpty<std::int16_t>;
};

struct FormulaDetailingRecord {
    std::int64_t ID_FL = kEmpty<std::int64_t>;
    std::int32_t ORDER_NUM = kEmpty<std::int32_t>;
    std::int64_t ID_REF = kEmpty<std::int64_t>;
    std::string_view CODE_REF;
};

struct ConstantListRecord {
    std::int32_t ID_VARLST = kEmpty<std::int32_t>;
    std::string_view NAME_VARLST;
    std::string_view VALUE_VARLST;
    std::int64_t ID_FL = kEmpty<std::int64_t>;
    std::int32_t ORDER_NUM = kEmpty<std::int32_t>;
};

// All formula datasets of one template document.
class FormulaDatasets {
public:
    FormulaDatasets() = default;
    FormulaDatasets(const FormulaDatasets&) = delete;
    FormulaDatasets& operator=(const FormulaDatasets&) = delete;

    std::vector<FormulaListRecord> formulaList;              // ORDER_NUM
    std::vector<ExpressionListRecord> expressionList;        // ID_FL, ExprNumber
    std::vector<FormulaArgumentDataRecord> formulaArgument;  // ID_FL, ExprNumber
    std::vector<FormulaObjectRecord> formulaObject;          // ID_FL
    std::vector<FormulaFilterRecord> formulaFilter;          // ID_FL, NUMBER_DTABLE, ExprNumber, NUMBER_DROW
    std::vector<FormulaDetailingRecord> formulaDetailing;    // ID_FL, ORDER_NUM
    std::vector<ConstantListRecord> constantList;            // ID_FL, ORDER_NUM

    templates::StringPool strings;

    // Sorts every dataset into its index order (stable: equal keys keep document order).
    void finish();
};

// Projects TEMPLATE_ROOT/FORMULA_ROOT of a template document (empty datasets without one).
std::shared_ptr<const FormulaDatasets> projectFormulas(const templates::TemplateDocument& document);

// The records [first, last) of a vector sorted by ID_FL first that belong to one formula.
template <class Record>
std::pair<std::uint32_t, std::uint32_t> formulaRange(const std::vector<Record>& records, std::int64_t idFl)
{
    std::uint32_t lo = 0;
    std::uint32_t hi = static_cast<std::uint32_t>(records.size());
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (records[mid].ID_FL < idFl)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::uint32_t end = lo;
    while (end < records.size() && records[end].ID_FL == idFl) ++end;
    return {lo, end};
}

}  // namespace ovidat::controls
