/*
 * Turns the FORMULA_ROOT part of a template document into the flat formula datasets.
 * FormulaProjector walks each FORMULAS row and its DETAILS, appending steps, argument sides,
 * constants, detailing positions, filters and used objects to their vectors. Each of these records
 * carries the formula's ID_FL, and every text is stored in the datasets' string pool. The
 * name-to-code tables map operation and argument-type names to the enum codes by position. finish
 * then sorts each vector into the order that formulaRange and the record readers rely on.
 */
#include "controls/FormulaDatasets.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "common/XmlNode.h"
#include "templates/AttributeValues.h"

namespace ovidat::controls {

namespace {

// The position of a name in this table is its TOperation code: "ttMul" is 0 and "ttRound" is 16.
constexpr std::array<std::string_view, 17> kOperationNames = {
    "ttMul",    "ttDiv", "ttPlus", "ttMinus",       "ttGreater",     "ttEquGreater", "ttLess", "ttEquLess", "ttEqu",
    "ttNotEqu", "ttAnd", "ttOr",   "ttEquivalence", "ttImplication", "ttNot",        "ttTree", "ttRound"};

// Signs indexed by code + 1; the first one stands for any unknown operation.
constexpr std::array<std::string_view, 18> kOperationSigns = {
    "?", "*", "/", "+", "-", ">", ">=", "<", "<=", "=", "<>", "&&", "||", "~", "=>", "!", "#", "@"};

constexpr std::array<std::string_view, 6> kArgumentTypeNames = {"atUndefined",      "atNumber",  "atConst",
                                                                "atTemplateObject", "atBoolean", "atCalculatedNumber"};

using common::XmlNode;

class FormulaProjector {
public:
    explicit FormulaProjector(FormulaDatasets& data) : data_(data) {}

    void project(XmlNode root)
    {
        for (XmlNode formulaRoot : root.children("FORMULA_ROOT"))
            for (XmlNode list : formulaRoot.children("FORMULAS"))
                for (XmlNode row : list.children("row")) addFormula(row);
    }

private:
    // A missing attribute gives an empty view; a present one is copied into the pool, so the view
    // outlives the XML node.
    std::string_view text(XmlNode node, const char* name)
    {
        const auto value = node.attribute(name);
        return value ? data_.strings.add(*value) : std::string_view();
    }
    // A missing attribute is converted like an empty string, so the record's field takes whatever
    // toId or toNumber give for "".
    static std::int64_t id(XmlNode node, const char* name) { return templates::toId(node.attribute(name, "")); }
    static std::int32_t i4(XmlNode node, const char* name)
    {
        return templates::toNumber<std::int32_t>(node.attribute(name, ""));
    }
    static std::int16_t i2(XmlNode node, const char* name)
    {
        return templates::toNumber<std::int16_t>(node.attribute(name, ""));
    }
    static bool isItem(XmlNode node)
    {
        const auto name = node.name();
        return name == "GraphReportItem" || name == "RowReportItem" || name == "GraphCellReportItem";
    }
    // Only called after isItem, so any name other than a graph or row item is a graph-cell item.
    static std::int16_t objectType(XmlNode item)
    {
        const auto name = item.name();
        if (name == "GraphReportItem") return otGraph;
        if (name == "RowReportItem") return otRow;
        return otGraphCell;
    }

    void addFormula(XmlNode row)
    {
        auto& r = data_.formulaList.emplace_back();
        r.ID_FL = id(row, "ID_FL");
        r.ORDER_NUM = i4(row, "ORDER_NUM");
        r.CONTROL_LEVEL = i4(row, "CONTROL_LEVEL");
        r.FORMULA_TYPE = i2(row, "FORMULA_TYPE");
        r.FORMULA_TEXT = text(row, "FORMULA_TEXT");
        r.FORMULA_COMMENT = text(row, "FORMULA_COMMENT");
        r.PARSED_TEXT = text(row, "PARSED_TEXT");
        const std::int64_t idFl = r.ID_FL;
        // Every detail record of this formula is keyed by this ID_FL, which lets formulaRange find
        // them after sorting.
        for (XmlNode details : row.children("DETAILS")) addDetails(details, idFl);
    }

    void addDetails(XmlNode details, std::int64_t idFl)
    {
        for (XmlNode list : details.children("ExpressionList"))
            for (XmlNode step : list.children("row")) addStep(step, idFl);
        for (XmlNode list : details.children("ConstantList"))
            for (XmlNode constant : list.children("row")) addConstant(constant, idFl);
        for (XmlNode list : details.children("SpecificationList"))
            for (XmlNode item : list.children("ReferenceItem")) addDetailing(item, idFl);
        for (XmlNode list : details.children("FilterList")) addFilterList(list, idFl);
        // Only the three report item kinds become objects; other children of the list are ignored.
        for (XmlNode list : details.children("UsedInFomulaObjectList"))
            for (XmlNode item : list.children())
                if (isItem(item)) addObject(item, idFl);
    }

    void readItem(XmlNode item, FormulaItemFields& f)
    {
        f.ID_DTABLE = id(item, "TableID");
        f.NUMBER_DTABLE = i4(item, "TableNumber");
        f.ID_DROW = id(item, "RowID");
        f.NUMBER_DROW = i4(item, "RowNumber");
        f.ID_DGP = id(item, "GraphID");
        f.NUMBER_DGP = i4(item, "GraphNumber");
        f.ID_REF = id(item, "HRPositionID");
        f.CODE_REF = text(item, "HRCode");
        f.ID_UOM = id(item, "UOMPositionID");
        f.CODE_UOM = text(item, "UOMCode");
    }

    void addStep(XmlNode step, std::int64_t idFl)
    {
        auto& r = data_.expressionList.emplace_back();
        r.ID_FL = idFl;
        r.ExprNumber = i4(step, "ExprNumber");
        // A missing or unknown Operation name becomes opUnknown (-1).
        r.Operation = operationCode(step.attribute("Operation", ""));
        const std::int32_t number = r.ExprNumber;
        for (XmlNode side : step.children("LeftArgItem")) addArgumentSide(side, idFl, number, 0);
        for (XmlNode side : step.children("RightArgItem")) addArgumentSide(side, idFl, number, 1);
    }

    void addArgumentSide(XmlNode side, std::int64_t idFl, std::int32_t exprNumber, std::int16_t sideCode)
    {
        FormulaArgumentDataRecord base;
        base.ID_FL = idFl;
        base.ExprNumber = exprNumber;
        // An unknown ArgType is -1 on the left side and atUndefined (0) on the right, so the two
        // cases stay apart.
        base.TYPE_ARGUMENT = argumentTypeCode(side.attribute("ArgType", ""), sideCode == 1);
        base.NumberArgValue = text(side, "NumberArgValue");
        base.ResultCalculatedInExpr = i4(side, "ResultCalculatedInExpr");
        base.SIDE_ARGUMENT = sideCode;
        bool anyItem = false;
        // Each item on the side becomes its own record, copying the side's shared fields from
        // base.
        for (XmlNode item : side.children()) {
            if (!isItem(item)) continue;
            anyItem = true;
            FormulaArgumentDataRecord r = base;
            readItem(item, r);
            r.TypeObject = objectType(item);
            r.ID_REF_DET = id(item, "DTPositionID");
            r.CODE_REF_DET = text(item, "DTCode");
            r.ORDER_NUM = i4(item, "ItemNumber");
            data_.formulaArgument.push_back(r);
        }
        // A side with no items still gets one record, with TypeObject otNone, so every side
        // present in the XML appears in formulaArgument.
        if (!anyItem) {
            base.TypeObject = otNone;
            data_.formulaArgument.push_back(base);
        }
    }

    void addConstant(XmlNode row, std::int64_t idFl)
    {
        auto& r = data_.constantList.emplace_back();
        r.ID_VARLST = i4(row, "ID_VARLST");
        r.NAME_VARLST = text(row, "NAME_VARLST");
        r.VALUE_VARLST = text(row, "VALUE_VARLST");
        r.ID_FL = idFl;
        r.ORDER_NUM = i4(row, "ItemNumber");
    }

    void addDetailing(XmlNode item, std::int64_t idFl)
    {
        auto& r = data_.formulaDetailing.emplace_back();
        r.ID_FL = idFl;
        r.ORDER_NUM = i4(item, "ItemNumber");
        r.ID_REF = id(item, "HRPositionID");
        r.CODE_REF = text(item, "HRCode");
    }

    void addObject(XmlNode item, std::int64_t idFl)
    {
        auto& r = data_.formulaObject.emplace_back();
        readItem(item, r);
        r.TypeObject = objectType(item);
        r.ID_FL = idFl;
        r.ORDER_NUM = i4(item, "ItemNumber");
        // Graph objects have no row, position or unit, so those ids are set to -1. Row objects
        // lose their graph id; row and cell objects pass their position and unit ids through
        // idOrNone.
        if (r.TypeObject == otGraph) {
            r.ID_DROW = -1;
            r.ID_REF = -1;
            r.ID_UOM = -1;
        } else {
            if (r.TypeObject == otRow) r.ID_DGP = -1;
            r.ID_REF = templates::idOrNone(r.ID_REF);
            r.ID_UOM = templates::idOrNone(r.ID_UOM);
        }
    }

    void addFilterList(XmlNode list, std::int64_t idFl)
    {
        for (XmlNode item : list.children()) {
            const auto name = item.name();
            if (name == "GraphReportItem") {
                // Top-level items belong to no filter expression: ExprNumber is -1. Graph items
                // get Operation -1 and row items Operation 0.
                auto& r = addFilter(item, idFl, -1, -1);
                r.ID_DROW = -1;
                r.ID_REF = -1;
                r.ID_UOM = -1;
            } else if (name == "RowReportItem") {
                addFilter(item, idFl, -1, 0).ID_DGP = -1;
            } else if (name == "FilterExpression") {
                addFilterExpression(item, idFl, false);
            }
        }
    }

    void addFilterExpression(XmlNode expression, std::int64_t idFl, bool nested)
    {
        const std::int32_t number = i4(expression, "ExprNumber");
        // A nested expression gets Operation 3. A top-level one gets 1 when its Operation is
        // "ttTree" and 2 otherwise.
        const std::int16_t operation = nested ? 3 : (expression.attribute("Operation", "") == "ttTree" ? 1 : 2);
        for (XmlNode item : expression.children()) {
            // Only row items and nested expressions are read inside an expression; a nested one
            // records its own ExprNumber.
            if (item.name() == "RowReportItem")
                addFilter(item, idFl, number, operation).ID_DGP = -1;
            else if (item.name() == "FilterExpression")
                addFilterExpression(item, idFl, true);
        }
    }

    // Returns the new record so the caller can clear fields. The reference holds only until the
    // next record is added to formulaFilter.
    FormulaFilterRecord& addFilter(XmlNode item, std::int64_t idFl, std::int32_t exprNumber, std::int16_t operation)
    {
        auto& r = data_.formulaFilter.emplace_back();
        readItem(item, r);
        r.ID_FL = idFl;
        r.ExprNumber = exprNumber;
        r.Operation = operation;
        return r;
    }

    FormulaDatasets& data_;
};

template <class Record, class Key>
void sortBy(std::vector<Record>& records, Key key)
{
    // The sort is stable, so records with equal keys keep their document order. Tuple keys compare
    // field by field from the left.
    std::stable_sort(records.begin(), records.end(),
                     [&key](const Record& a, const Record& b) { return key(a) < key(b); });
}

}  // namespace

std::int16_t operationCode(std::string_view name)
{
    for (std::size_t i = 0; i < kOperationNames.size(); ++i)
        if (kOperationNames[i] == name) return static_cast<std::int16_t>(i);
    return opUnknown;
}

std::string_view operationName(int code)
{
    if (code < 0 || code >= static_cast<int>(kOperationNames.size())) return {};
    return kOperationNames[static_cast<std::size_t>(code)];
}

std::string_view operationSign(int code)
{
    // Signs are shifted by one, so -1 and every other out-of-range code map to "?", and e.g.
    // opPlus (2) maps to kOperationSigns[3], "+".
    if (code < 0 || code >= static_cast<int>(kOperationNames.size())) return kOperationSigns[0];
    return kOperationSigns[static_cast<std::size_t>(code) + 1];
}

std::int16_t argumentTypeCode(std::string_view name, bool rightSide)
{
    for (std::size_t i = 0; i < kArgumentTypeNames.size(); ++i)
        if (kArgumentTypeNames[i] == name) return static_cast<std::int16_t>(i);
    // A known name's index is its TArgumentType code, as in kArgumentTypeNames.
    return rightSide ? atUndefined : atUnknownLeft;
}

std::string_view argumentTypeName(int code)
{
    if (code < 0 || code >= static_cast<int>(kArgumentTypeNames.size())) return {};
    return kArgumentTypeNames[static_cast<std::size_t>(code)];
}

void FormulaDatasets::finish()
{
    // Formulas are sorted by ORDER_NUM alone; every other dataset is sorted by ID_FL first, as
    // formulaRange's binary search requires.
    sortBy(formulaList, [](const FormulaListRecord& r) { return r.ORDER_NUM; });
    sortBy(expressionList, [](const ExpressionListRecord& r) { return std::tuple(r.ID_FL, r.ExprNumber); });
    sortBy(formulaArgument, [](const FormulaArgumentDataRecord& r) { return std::tuple(r.ID_FL, r.ExprNumber); });
    sortBy(formulaObject, [](const FormulaObjectRecord& r) { return r.ID_FL; });
    sortBy(formulaFilter, [](const FormulaFilterRecord& r) {
        return std::tuple(r.ID_FL, r.NUMBER_DTABLE, r.ExprNumber, r.NUMBER_DROW);
    });
    sortBy(formulaDetailing, [](const FormulaDetailingRecord& r) { return std::tuple(r.ID_FL, r.ORDER_NUM); });
    sortBy(constantList, [](const ConstantListRecord& r) { return std::tuple(r.ID_FL, r.ORDER_NUM); });
}

std::shared_ptr<const FormulaDatasets> projectFormulas(const templates::TemplateDocument& document)
{
    auto data = std::make_shared<FormulaDatasets>();
    // An unloaded document, or one whose root is not TEMPLATE_ROOT, gives empty datasets; finish
    // still runs, so the result is always sorted.
    if (document.loaded()) {
        const XmlNode root = document.xml().root();
        if (root && root.name() == "TEMPLATE_ROOT") FormulaProjector(*data).project(root);
    }
    data->finish();
    return data;
}

}  // namespace ovidat::controls
