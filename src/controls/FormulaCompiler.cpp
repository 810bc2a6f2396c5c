/*
 * Compiles formula source text into a FORMULA_ROOT XML document for one template, and merges such
 * a document into a copy of the template's XML. compile parses the text, and for each formula a
 * FormulaBuilder resolves object names through Names, numbers the constants and distinct objects
 * as items, turns the check expression into numbered steps, and writes the formula row with its
 * details. Names holds the template's lookup tables and is built once in the constructor. Any name
 * that cannot be resolved, or that has the wrong object kind, throws FormulaSyntaxError.
 * withFormulas replaces the template's existing FORMULA_ROOT children with the new one and indents
 * it.
 */
#include "controls/FormulaCompiler.h"

#include <libxml/tree.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>

#include "common/Decimal.h"
#include "controls/FormulaDatasets.h"
#include "templates/AttributeValues.h"
#include "templates/OrderGraphPrograph1.h"

namespace ovidat::controls {

using formula::Expression;
using formula::FormulaSource;
using formula::FormulaSyntaxError;
using formula::ObjectName;
using formula::SourcePlace;

namespace {

using templates::idOrNone;

// Every compile error goes through here, with the source line and position put in front of the
// message; it always throws.
[[noreturn]] void fail(const SourcePlace& place, const std::string& message)
{
    throw FormulaSyntaxError("строка " + std::to_string(place.line) + ", позиция " + std::to_string(place.column) +
                             ": " + message);
}

// A template object with every identifier it is written with.
struct Resolved {
    // Each field stays -1 or empty unless the name supplies it; resolve sets type to otGraph,
    // otRow or otGraphCell.
    std::int16_t type = otNone;
    std::int64_t tableId = -1;
    std::int32_t tableNumber = -1;
    std::int64_t rowId = -1;
    std::int32_t rowNumber = -1;
    std::int64_t graphId = -1;
    std::int32_t graphNumber = -1;
    std::int64_t positionId = -1;
    std::string positionCode;
    std::int64_t unitId = -1;
    std::string unitCode;
    std::int64_t detailingId = -1;
    std::string detailingCode;

    // Only the type and the ids take part, so two names that resolve to the same ids count as one
    // object even if they were written differently.
    auto key() const { return std::tie(type, tableId, rowId, graphId, positionId, unitId, detailingId); }
};

// An id of -1 means the object has none, and the attribute is left out.
void setId(common::XmlNode node, const char* name, std::int64_t value)
{
    if (value != -1) node.setAttribute(name, std::to_string(value));
}

void writeItem(common::XmlNode parent, const Resolved& o, std::int32_t itemNumber)
{
    // The element is picked by indexing with o.type, so the order of these names must follow the
    // object type codes.
    static const char* const kElements[] = {"GraphReportItem", "RowReportItem", "GraphCellReportItem"};
    common::XmlNode item = parent.appendChild(kElements[o.type]);
    item.setAttribute("TableID", std::to_string(o.tableId));
    item.setAttribute("TableNumber", std::to_string(o.tableNumber));
    // A graph item carries no row and a row item carries no graph; a cell item carries both.
    if (o.type != otGraph) {
        item.setAttribute("RowID", std::to_string(o.rowId));
        item.setAttribute("RowNumber", std::to_string(o.rowNumber));
    }
    if (o.type != otRow) {
        item.setAttribute("GraphID", std::to_string(o.graphId));
        item.setAttribute("GraphNumber", std::to_string(o.graphNumber));
    }
    // Position and unit are written only for rows and cells, each code only when its id is set.
    if (o.type != otGraph) {
        setId(item, "HRPositionID", o.positionId);
        if (o.positionId != -1) item.setAttribute("HRCode", o.positionCode);
        setId(item, "UOMPositionID", o.unitId);
        if (o.unitId != -1) item.setAttribute("UOMCode", o.unitCode);
    }
    // Detailing is written only for cells.
    if (o.type == otGraphCell && o.detailingId != -1) {
        item.setAttribute("DTPositionID", std::to_string(o.detailingId));
        item.setAttribute("DTCode", o.detailingCode);
    }
    // Filter items are written with -1 and so get no ItemNumber.
    if (itemNumber != -1) item.setAttribute("ItemNumber", std::to_string(itemNumber));
}

}  // namespace

// The template's names: tables by number, graphs by order number, rows by code, positions
// and units by code.
struct FormulaCompiler::Names {
    // Holds a reference only, so the template's datasets must outlive the compiler.
    const templates::TemplateDatasets& data;
    std::map<std::int32_t, const templates::DescriptionTableRecord*> tables;
    std::map<std::pair<std::int64_t, std::int32_t>, std::int64_t> graphs;
    std::map<std::pair<std::int64_t, std::int32_t>, const templates::DescriptionRowRecord*> rows;
    std::map<std::pair<std::int64_t, std::string>, const templates::ReferenceRecord*> positions;
    std::map<std::string, std::int64_t> units;
    std::int64_t detailingList = -1;

    explicit Names(const templates::TemplateDatasets& d) : data(d)
    {
        // emplace keeps the first record when keys repeat, in this map and in every map below.
        for (const auto& t : data.descriptionTable) tables.emplace(t.NUMBER_DTABLE, &t);
        // Graphs are keyed by table id and the order number that forEachNumberedGraph gives; that
        // number is the one written after G in the source.
        templates::forEachNumberedGraph(data, -1, [this](const templates::DescriptionGraphPRecord& g, std::int32_t n) {
            graphs.emplace(std::pair(g.ID_DTABLE, n), g.ID_DGP);
        });
        // Rows are found by their code within a table; the row number written to the XML comes
        // from the record.
        for (const auto& r : data.descriptionRow) rows.emplace(std::pair(r.ID_DTABLE, r.CODE_DROW), &r);
        // Positions are keyed by reference list and code, so the same code in two lists gives two
        // different positions.
        for (const auto& p : data.reference) positions.emplace(std::pair(p.ID_REFLST, std::string(p.CODE_REF)), &p);
        for (const auto& u : data.uomList) units.emplace(std::string(u.CODE_UOM), u.ID_UOM);
        // The detailing list is the reference list of the first form template record; it stays -1
        // when the template has none.
        if (!data.formTemplate.empty()) detailingList = idOrNone(data.formTemplate.front().ID_REFLST);
    }

    const templates::DescriptionTableRecord& table(std::int32_t number, const SourcePlace& place) const
    {
        const auto it = tables.find(number);
        if (it == tables.end()) fail(place, "в макете нет таблицы " + std::to_string(number));
        return *it->second;
    }

    const templates::ReferenceRecord& position(std::int64_t list, const std::string& code,
                                               const SourcePlace& place) const
    {
        const auto it = positions.find(std::pair(list, code));
        if (it == positions.end()) fail(place, "в справочнике нет позиции '" + code + "'");
        return *it->second;
    }

    Resolved resolve(const ObjectName& name, std::int32_t tableNumber) const;
};

Resolved FormulaCompiler::Names::resolve(const ObjectName& name, std::int32_t tableNumber) const
{
    Resolved o;
    // A name that gives no table of its own uses tableNumber; compile's wrapper rejects a missing
    // table before it can arrive here as -1.
    const auto& t = table(name.table.value_or(tableNumber), name.place);
    o.tableId = t.ID_DTABLE;
    o.tableNumber = t.NUMBER_DTABLE;
    // The kind follows from the parts that are written: a row and a graph make a cell, a row alone
    // makes a row, and anything else is taken as a graph.
    o.type = name.row && name.graph ? otGraphCell : name.row ? otRow : otGraph;
    if (name.graph) {
        const auto it = graphs.find(std::pair(o.tableId, *name.graph));
        if (it == graphs.end())
            fail(name.place,
                 "в таблице " + std::to_string(o.tableNumber) + " нет графы " + std::to_string(*name.graph));
        o.graphId = it->second;
        o.graphNumber = *name.graph;
    }
    if (name.row) {
        const auto it = rows.find(std::pair(o.tableId, *name.row));
        if (it == rows.end())
            fail(name.place, "в таблице " + std::to_string(o.tableNumber) + " нет строки " + std::to_string(*name.row));
        o.rowId = it->second->ID_DROW;
        o.rowNumber = it->second->NUMBER_DROW;
        // A position is looked up in the reference list of the named row.
        if (name.position) {
            const auto& p = position(idOrNone(it->second->ID_REFLST), *name.position, name.place);
            o.positionId = p.ID_REF;
            o.positionCode = *name.position;
        }
    }
    // Units are looked up by code across the whole template.
    if (name.unit) {
        const auto it = units.find(*name.unit);
        if (it == units.end()) fail(name.place, "в макете нет единицы измерения " + *name.unit);
        o.unitId = it->second;
        o.unitCode = *name.unit;
    }
    // A detailing code is looked up in the template's detailing list.
    if (name.detailing) {
        const auto& p = position(detailingList, *name.detailing, name.place);
        o.detailingId = p.ID_REF;
        o.detailingCode = *name.detailing;
    }
    return o;
}

namespace {

// One formula being compiled: its objects and constants numbered, its steps.
class FormulaBuilder {
public:
    // Constants are numbered first, 1, 2, … in source order, so objects get item numbers after all
    // of them. A constant whose value does not parse as a decimal fails at the formula's place.
    FormulaBuilder(const FormulaSource& source, const std::function<Resolved(const ObjectName&)>& resolve)
        : source_(source), resolve_(resolve)
    {
        for (const auto& c : source_.constants) {
            if (!common::Decimal::parse(c.value)) fail(source_.place, "значение константы " + c.name + " не число");
            constants_.emplace(c.name, ++items_);
        }
    }

    void write(common::XmlNode formulas, std::int32_t order, std::int64_t detailingList,
               const std::function<std::int64_t(const std::string&)>& detailingPosition);

private:
    // value keeps the text of a number or constant; result is the index of the step whose result
    // this is; object indexes objects_. -1 marks a field that is not used.
    struct Argument {
        std::int16_t type = atUndefined;
        std::string value;
        std::int32_t result = -1;
        std::int32_t object = -1;  // index in objects_
    };
    struct Step {
        std::int16_t operation;
        Argument left;
        Argument right;
    };

    // Resolves and checks the name, then reuses an entry with the same key, so an object written
    // twice in a formula gets one item number. A new object takes the next item number after the
    // constants and the objects already seen.
    std::int32_t objectIndex(const ObjectName& name)
    {
        Resolved o = resolve_(name);
        checkKind(o, name.place);
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].first.key() == o.key()) return static_cast<std::int32_t>(i);
        objects_.emplace_back(std::move(o), ++items_);
        return static_cast<std::int32_t>(objects_.size() - 1);
    }

    // source_.kind indexes both tables, so the kind of formula decides which object type its names
    // must resolve to, and what the error shows as the expected form.
    void checkKind(const Resolved& o, const SourcePlace& place) const
    {
        static const std::int16_t kExpected[] = {otGraph, otRow, otGraphCell};
        static const char* const kWritten[] = {"G<графа>", "R<строка>", "T<таблица>.R<строка>.G<графа>"};
        if (o.type != kExpected[source_.kind])
            fail(place, std::string("в формуле этого вида объект записывается как ") + kWritten[source_.kind]);
    }

    Argument compile(const Expression& e);
    std::string parsed(const Expression& e, int minPrecedence);
    void writeSteps(common::XmlNode details) const;
    void writeArgument(common::XmlNode step, const char* side, const Argument& a) const;
    void writeFilters(common::XmlNode details);

    const FormulaSource& source_;
    const std::function<Resolved(const ObjectName&)>& resolve_;
    std::map<std::string, std::int32_t> constants_;
    std::vector<std::pair<Resolved, std::int32_t>> objects_;
    std::vector<Step> steps_;
    std::int32_t items_ = 0;
};

// Binding strength used to print the expression again: implication and equivalence bind most
// loosely, then or, and, comparisons, sums, products, and rounding most tightly.
int precedence(int operation)
{
    switch (operation) {
        case opImplication:
        case opEquivalence:
            return 1;
        case opOr:
            return 2;
        case opAnd:
            return 3;
        case opPlus:
        case opMinus:
            return 5;
        case opMul:
        case opDiv:
            return 6;
        case opRound:
            return 7;
        default:
            return 4;  // comparisons
    }
}

// Treats the code run from opGreater to opImplication as logical, so the comparison and logic
// codes must stay between those two.
bool isLogical(int operation)
{
    return operation >= opGreater && operation <= opImplication;
}

// Works in post-order: the operands are compiled before their step is pushed, so a step refers
// only to lower step numbers and the top operation is the last step. For example, a+b*c gives step
// 0 = b*c and step 1 = a + result of step 0.
FormulaBuilder::Argument FormulaBuilder::compile(const Expression& e)
{
    Argument a;
    switch (e.kind) {
        case Expression::Kind::Number:
            if (!common::Decimal::parse(e.text)) fail(e.place, "\"" + e.text + "\" не число");
            // The number is checked here but kept as its source text.
            return {atNumber, e.text, -1, -1};
        case Expression::Kind::Constant: {
            const auto it = std::find_if(source_.constants.begin(), source_.constants.end(),
                                         [&](const formula::Constant& c) { return c.name == e.text; });
            if (it == source_.constants.end()) fail(e.place, "неизвестная константа " + e.text);
            // A constant argument carries the constant's value text, not its item number.
            return {atConst, it->value, -1, -1};
        }
        case Expression::Kind::Object:
            return {atTemplateObject, {}, -1, objectIndex(e.object)};
        default:
            break;
    }
    Step step{static_cast<std::int16_t>(e.operation), {}, {}};
    if (e.kind == Expression::Kind::Negate) {
        // Unary minus becomes the step 0 - operand.
        step = {opMinus, {atNumber, "0", -1, -1}, compile(*e.left)};
    } else if (e.kind == Expression::Kind::Not) {
        // The "!" of the text is checked as "operand = 0": the evaluator has no negation step.
        step = {opEqu, compile(*e.left), {atNumber, "0", -1, -1}};
    } else {
        step.left = compile(*e.left);
        step.right = compile(*e.right);
    }
    steps_.push_back(std::move(step));
    // A comparison or logic step yields an atBoolean argument and any other step an
    // atCalculatedNumber one; the returned argument points at the step just pushed.
    const std::int16_t kind = isLogical(steps_.back().operation) ? atBoolean : atCalculatedNumber;
    return {kind, {}, static_cast<std::int32_t>(steps_.size() - 1), -1};
}

// Rebuilds the expression as PARSED_TEXT, with constants as ##C<item> and objects as ##<item>.
// Parentheses are added only where an operator binds more loosely than its place requires. The
// right operand gets p + 1, so an equal operator on the right side is bracketed: a-(b-c) keeps its
// parentheses, while (a-b)-c prints as a-b-c.
std::string FormulaBuilder::parsed(const Expression& e, int minPrecedence)
{
    switch (e.kind) {
        case Expression::Kind::Number:
            return e.text;
        case Expression::Kind::Constant:
            return "##C" + std::to_string(constants_.at(e.text));
        case Expression::Kind::Object:
            // write runs compile first, so objectIndex only finds the entry that already exists
            // and no item number changes.
            return "##" + std::to_string(objects_[static_cast<std::size_t>(objectIndex(e.object))].second);
        case Expression::Kind::Negate:
            // 8 is above every binary precedence, so any binary operand of - or ! is bracketed, as
            // in -(a+b).
            return "-" + parsed(*e.left, 8);
        case Expression::Kind::Not:
            return "!" + parsed(*e.left, 8);
        default:
            break;
    }
    const int p = precedence(e.operation);
    const std::string text = parsed(*e.left, p) + std::string(operationSign(e.operation)) + parsed(*e.right, p + 1);
    return p < minPrecedence ? "(" + text + ")" : text;
}

// Only the fields that are set become attributes; an object argument gets its report item as a
// child.
void FormulaBuilder::writeArgument(common::XmlNode step, const char* side, const Argument& a) const
{
    common::XmlNode node = step.appendChild(side);
    node.setAttribute("ArgType", argumentTypeName(a.type));
    if (!a.value.empty()) node.setAttribute("NumberArgValue", a.value);
    if (a.result != -1) node.setAttribute("ResultCalculatedInExpr", std::to_string(a.result));
    if (a.object != -1) {
        const auto& [object, item] = objects_[static_cast<std::size_t>(a.object)];
        writeItem(node, object, item);
    }
}

void FormulaBuilder::writeSteps(common::XmlNode details) const
{
    common::XmlNode list = details.appendChild("ExpressionList");
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        common::XmlNode row = list.appendChild("row");
        // ExprNumber is the step's index, the same number that ResultCalculatedInExpr of a later
        // argument refers to.
        row.setAttribute("ExprNumber", std::to_string(i));
        row.setAttribute("Operation", operationName(steps_[i].operation));
        writeArgument(row, "LeftArgItem", steps_[i].left);
        writeArgument(row, "RightArgItem", steps_[i].right);
    }
}

// Each filter item is either written plainly or under FilterExpression nodes. exclude gives ttNot
// and tree gives ttTree; with both, a ttTree is nested inside the ttNot. Expression numbers keep
// counting across the whole list.
void FormulaBuilder::writeFilters(common::XmlNode details)
{
    if (source_.filters.empty()) return;
    if (source_.kind == ftCell) fail(source_.place, "у формулы ячеек не бывает фильтра");
    common::XmlNode list = details.appendChild("FilterList");
    std::int32_t expression = 0;
    for (const formula::FilterItem& f : source_.filters) {
        const Resolved o = resolve_(f.object);
        // Row formulas are filtered by rows, graph formulas by graphs.
        if (source_.kind == ftRow && o.type != otRow)
            fail(f.object.place, "фильтр формулы строк перечисляет строки R<строка>");
        if (source_.kind == ftGraph && o.type != otGraph)
            fail(f.object.place, "фильтр формулы граф перечисляет графы G<графа>");
        // A graph filter can only list graphs, without exclude or tree.
        if ((f.tree || f.exclude) && source_.kind == ftGraph)
            fail(f.object.place, "фильтр граф только перечисляет графы");
        // A tree branch starts at a reference position, so the row must be named with a position.
        if (f.tree && o.positionId == -1) fail(f.object.place, "ветвь (tree) задается позицией справочника");
        common::XmlNode parent = list;
        if (f.exclude || f.tree) {
            parent = list.appendChild("FilterExpression");
            parent.setAttribute("ExprNumber", std::to_string(expression++));
            parent.setAttribute("Operation", f.exclude ? "ttNot" : "ttTree");
        }
        if (f.exclude && f.tree) {
            parent = parent.appendChild("FilterExpression");
            parent.setAttribute("ExprNumber", std::to_string(expression++));
            parent.setAttribute("Operation", "ttTree");
        }
        // The item goes under the innermost expression, or straight into the list when it has
        // neither flag.
        writeItem(parent, o, -1);
    }
}

void FormulaBuilder::write(common::XmlNode formulas, std::int32_t order, std::int64_t detailingList,
                           const std::function<std::int64_t(const std::string&)>& detailingPosition)
{
    // compile must run before parsed, which reuses the item numbers, and before
    // UsedInFomulaObjectList is written, which lists objects_ in the order they were first used.
    const Argument top = compile(*source_.check);
    // A check that is only a number, constant or object yields no step, so the formula is
    // rejected.
    if (top.result == -1) fail(source_.check->place, "условие check должно содержать операцию");
    const std::string parsedText = parsed(*source_.check, 0);

    common::XmlNode row = formulas.appendChild("row");
    row.setAttribute("ID_FL", std::to_string(source_.id));
    // An explicit order in the source wins over the formula's position among the formulas.
    row.setAttribute("ORDER_NUM", std::to_string(source_.order.value_or(order)));
    row.setAttribute("CONTROL_LEVEL", std::to_string(source_.level));
    row.setAttribute("FORMULA_TYPE", std::to_string(source_.kind));
    // Without its own text the formula shows the text of its check.
    row.setAttribute("FORMULA_TEXT", source_.text.value_or(source_.checkText));
    if (source_.comment) row.setAttribute("FORMULA_COMMENT", *source_.comment);
    row.setAttribute("PARSED_TEXT", parsedText);
    common::XmlNode details = row.appendChild("DETAILS");
    writeSteps(details);
    if (!source_.constants.empty()) {
        common::XmlNode list = details.appendChild("ConstantList");
        // ID_VARLST counts constants from 1 in source order, and ItemNumber is the number the
        // constructor gave the constant.
        for (std::size_t i = 0; i < source_.constants.size(); ++i) {
            common::XmlNode c = list.appendChild("row");
            c.setAttribute("ID_VARLST", std::to_string(i + 1));
            c.setAttribute("NAME_VARLST", source_.constants[i].name);
            c.setAttribute("VALUE_VARLST", source_.constants[i].value);
            c.setAttribute("ItemNumber", std::to_string(constants_.at(source_.constants[i].name)));
        }
    }
    if (!source_.detailing.empty()) {
        // Detailing codes need the template's detailing list.
        if (detailingList == -1) fail(source_.place, "в макете нет справочника детализации");
        common::XmlNode list = details.appendChild("SpecificationList");
        for (std::size_t i = 0; i < source_.detailing.size(); ++i) {
            common::XmlNode item = list.appendChild("ReferenceItem");
            // Detailing items are numbered from 1 on their own, apart from the constant and object
            // items.
            item.setAttribute("ItemNumber", std::to_string(i + 1));
            item.setAttribute("HRPositionID", std::to_string(detailingPosition(source_.detailing[i])));
            item.setAttribute("HRCode", source_.detailing[i]);
        }
    }
    writeFilters(details);
    common::XmlNode used = details.appendChild("UsedInFomulaObjectList");
    for (const auto& [object, item] : objects_) writeItem(used, object, item);
}

}  // namespace

// Names is built once here from the template's datasets and is shared by every compile call.
FormulaCompiler::FormulaCompiler(const templates::TemplateDocument& templateDocument)
    : templateDocument_(templateDocument), names_(std::make_unique<Names>(*templateDocument.datasets()))
{
}

FormulaCompiler::~FormulaCompiler() = default;

// Each formula gets its position in the source, counted from 1, as its default order, and gets a
// resolver bound to its own table.
common::XmlDocument FormulaCompiler::compile(const std::string& source) const
{
    const std::vector<FormulaSource> formulas = formula::parseFormulas(source);
    common::XmlDocument document = common::XmlDocument::createWithRoot("FORMULA_ROOT");
    common::XmlNode list = document.root().appendChild("FORMULAS");
    std::int32_t order = 0;
    for (const FormulaSource& f : formulas) {
        ++order;
        const std::int32_t table = f.table.value_or(-1);
        const std::function<Resolved(const ObjectName&)> resolve = [&](const ObjectName& name) {
            // In a formula without a table, an object that gives no table is rejected here, before
            // any table lookup.
            if (!name.table && table == -1) fail(name.place, "у объекта формулы ячеек должна быть указана таблица");
            return names_->resolve(name, table);
        };
        const auto detailing = [&](const std::string& code) {
            // Detailing codes are resolved in the template's detailing list, and errors are placed
            // at the formula.
            return names_->position(names_->detailingList, code, f.place).ID_REF;
        };
        // The temporary builder holds references to f and resolve, which stay alive until this
        // statement ends.
        FormulaBuilder(f, resolve).write(list, order, names_->detailingList, detailing);
    }
    return document;
}

namespace {

// Blanks before every child element and before the end tag, as an indented text has them:
// a template keeps its own blanks, so the saved text is not indented for it.
void indent(xmlNode* node, int depth)
{
    bool hasElements = false;
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        hasElements = true;
        // A child at depth d gets a newline and 2(d+1) spaces before it; at depth 1 that is a
        // newline and 4 spaces.
        const std::string blanks = "\n" + std::string(static_cast<std::size_t>(depth + 1) * 2, ' ');
        xmlAddPrevSibling(child, xmlNewText(reinterpret_cast<const xmlChar*>(blanks.c_str())));
        indent(child, depth + 1);
    }
    // An element with no element children gets no closing blanks, so its text stays unchanged.
    if (!hasElements) return;
    // The end tag is preceded by a newline and two spaces per level of its own depth, 2 spaces at
    // depth 1.
    const std::string closing = "\n" + std::string(static_cast<std::size_t>(depth) * 2, ' ');
    xmlAddChild(node, xmlNewText(reinterpret_cast<const xmlChar*>(closing.c_str())));
}

}  // namespace

common::XmlDocument FormulaCompiler::withFormulas(const templates::TemplateDocument& templateDocument,
                                                  const common::XmlDocument& formulaRoot)
{
    // Works on a clone, so the template's own XML is left unchanged.
    common::XmlDocument result = templateDocument.xml().clone();
    common::XmlNode root = result.root();
    std::vector<common::XmlNode> old;
    // The old FORMULA_ROOT nodes are all collected first and removed afterwards, so the walk over
    // the children is not disturbed.
    for (common::XmlNode node : root.children("FORMULA_ROOT")) old.push_back(node);
    for (common::XmlNode node : old) node.remove();
    xmlNode* last = root.handle()->last;
    // Blank text nodes at the end of the root are freed, so the new element follows right after
    // the last content.
    while (last != nullptr && xmlIsBlankNode(last) != 0) {
        xmlNode* blank = last;
        last = last->prev;
        xmlUnlinkNode(blank);
        xmlFreeNode(blank);
    }
    // The new FORMULA_ROOT sits at depth 1: a newline and two spaces before it, indent with depth
    // 1 inside it, and a newline before the root's end tag.
    xmlAddChild(root.handle(), xmlNewText(reinterpret_cast<const xmlChar*>("\n  ")));
    indent(root.appendCopy(formulaRoot.root()).handle(), 1);
    xmlAddChild(root.handle(), xmlNewText(reinterpret_cast<const xmlChar*>("\n")));
    return result;
}

}  // namespace ovidat::controls
