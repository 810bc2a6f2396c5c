/*
 * Parses a template's XML and builds the TTAVRO_Template from it. BuildTemplate reads
 * TEMPLATE_ROOT/TEMPLATE_GSN: the ID_FT from DESCRIPTION, each table under PARTS with its graph
 * tree, rows and death cells, each reference list with its positions and their units, and the
 * units of measure. Duplicate keys, unknown parents or positions, and graphs nested too deep throw
 * TemplateBuildError. The result is kept only after CheckTemplateStructure returns, and SetXml or
 * a new build first drops the previous one.
 */
#include "templates/TAVRO_TEMPLATE_BUILDER.h"

#include "templates/AttributeValues.h"
#include "templates/GraphTree.h"
#include "templates/TemplateDocument.h"

namespace ovidat::templates {

namespace {

using common::XmlNode;

std::string text(const XmlNode& node, std::string_view name)
{
    // A missing attribute reads as the empty string.
    return node.attribute(name, "");
}

// An identifier or number attribute; -1 when absent, empty, not a number or not positive.
std::int64_t id(const XmlNode& node, std::string_view name)
{
    return idOrNone(toId(text(node, name)));
}

std::string formatOr(const XmlNode& node, std::string_view fallback)
{
    // A missing or empty value gives the fallback: graphs use the empty string, tables and rows
    // use "-1".
    auto value = node.attribute("FORMAT_UOM");
    return value && !value->empty() ? std::move(*value) : std::string(fallback);
}

// Calls f(item) for every `row` item of every `container` child of `parent`.
template <class F>
void forEachRow(const XmlNode& parent, std::string_view container, F&& f)
{
    for (XmlNode list : parent.children(container))
        for (XmlNode item : list.children("row")) f(item);
}

template <class Dict, class Value>
void addUnique(Dict& dict, std::string key, Value value, const std::string& duplicateMessage)
{
    // try_emplace leaves the first entry in place, and any repeated key throws, including two
    // empty ones.
    if (!dict.try_emplace(std::move(key), std::move(value)).second) throw TemplateBuildError(duplicateMessage);
}

void addGraphs(TTAVRO_Table& table, const XmlNode& tableItem, const std::string& tableNumber)
{
    TGraphTree tree;
    // Graph ids already seen in this table; a graph without a usable ID_DGP (-1) is not checked.
    std::unordered_map<std::int64_t, bool> ids;
    forEachRow(tableItem, "GRAPH_PROGRAPH", [&](const XmlNode& item) {
        TGraphNode node;
        node.fID_UOM = id(item, "ID_UOM");
        node.fNUMBER_DGP = text(item, "NUMBER_DGP");
        node.fIS_LEAF = id(item, "ISLEAF") == 1;
        node.fID_DGP = id(item, "ID_DGP");
        node.fFORMAT_UOM = formatOr(item, "");
        if (node.fID_DGP != -1 && !ids.emplace(node.fID_DGP, true).second)
            throw TemplateBuildError("Таблица " + tableNumber + " макета содержит две графы с идентификатором " +
                                     std::to_string(node.fID_DGP));
        // id() turns an absent, zero or negative parent into -1, so such graphs are top-level.
        const std::int64_t parent = id(item, "ID_PARENT_DGP");
        if (parent == -1) {
            tree.addTopLevel(std::move(node));
            return;
        }
        // Copied before node is moved into the tree, because the error messages below need them.
        const std::string number = node.fNUMBER_DGP;
        const std::int64_t idGraph = node.fID_DGP;
        if (tree.addChild(parent, std::move(node)) != nullptr) return;
        // addChild returns null in two cases. A known parent means the depth limit was hit; an
        // unknown parent means it was not described earlier.
        if (tree.contains(parent))
            throw TemplateBuildError("Графа " + std::to_string(idGraph) + " таблицы " + tableNumber +
                                     " макета вложена глубже " + std::to_string(kMaxTreeDepth) + " уровней");
        throw TemplateBuildError("Графа " + number + " таблицы " + tableNumber +
                                 " макета ссылается на родительскую графу " + std::to_string(parent) +
                                 ", которая не описана перед ней");
    });
    table.fGraphDict = tree.numberLeaves();
}

void addTable(TTAVRO_Template& result, const XmlNode& item)
{
    const std::string number = text(item, "NUMBER_DTABLE");
    TTAVRO_Table table;
    table.fID_DTABLE = id(item, "ID_DTABLE");
    // Absent or non-positive values become -1 from id() and are clamped to 0; "1" stays 1.
    table.fIS_PRIORITY_ROW = static_cast<std::int32_t>(std::max<std::int64_t>(0, id(item, "IS_PRIORITY_ROW")));
    table.fID_UOM = id(item, "ID_UOM");
    table.fFORMAT_UOM = formatOr(item, "-1");
    addGraphs(table, item, number);
    forEachRow(item, "ROW_IN_TABLE", [&](const XmlNode& rowItem) {
        TTAVRO_Row row;
        row.fTYPE_ROW = static_cast<std::int32_t>(toNumber<std::int32_t>(text(rowItem, "TYPE_ROW")));
        // An empty parse result marks the row type as -1.
        if (isEmpty(row.fTYPE_ROW)) row.fTYPE_ROW = -1;
        row.fID_UOM = id(rowItem, "ID_UOM");
        row.fid_reflst = id(rowItem, "ID_REFLST");
        row.fId_drow = id(rowItem, "ID_DROW");
        row.fFORMAT_UOM = formatOr(rowItem, "-1");
        const std::string code = text(rowItem, "CODE_DROW");
        // Rows are keyed by CODE_DROW within this table only, so equal codes in different tables
        // are allowed.
        addUnique(table.fRowDict, code, std::move(row),
                  "Таблица " + number + " макета содержит две строки с кодом " + code);
    });
    forEachRow(item, "DEATH_GRAPH_CELL", [&](const XmlNode& cell) {
        // Death cells keep document order and are not checked for repeats.
        table.fDeathGraphList.push_back({id(cell, "ID_DROW"), id(cell, "ID_DGP"), id(cell, "ID_REF")});
    });
    // The table joins the dictionary only once it is complete. An error thrown earlier leaves it
    // out and discards the whole result.
    addUnique(result.fTableDict, number, std::move(table), "Макет содержит две таблицы с номером " + number);
}

// Positions of one list by id (the first one in document order when ids repeat).
using PositionsById = std::unordered_map<std::int64_t, TTAVRO_ref*>;

void addPositionUnit(PositionsById& positions, const XmlNode& item, std::int64_t idList)
{
    const std::string list = std::to_string(idList);
    // A unit in a list with no positions gets its own message instead of the missing-position one.
    if (positions.empty())
        throw TemplateBuildError("Справочник " + list +
                                 " макета содержит единицы измерения позиций, но не содержит позиций");
    const std::int64_t idRef = id(item, "ID_REF");
    const auto found = positions.find(idRef);
    if (found == positions.end())
        throw TemplateBuildError("Справочник " + list + " макета содержит единицу измерения отсутствующей позиции " +
                                 std::to_string(idRef));
    // Unit id and format are appended together, so entry i of both lists describes the same unit.
    found->second->fid_uom_list.push_back(id(item, "ID_UOM"));
    found->second->fFORMAT_UOM_list.push_back(text(item, "FORMAT_UOM"));
}

void addReferenceList(TTAVRO_Template& result, const XmlNode& item)
{
    const std::int64_t idList = id(item, "ID_REFLST");
    PositionsById byId;
    forEachRow(item, "REFERENCE_POSITIONS", [&](const XmlNode& position) {
        const std::string code = text(position, "CODE_REF");
        // operator[] creates the list's dictionary on its first position. Two REFERENCES items
        // with the same ID_REFLST share one dictionary, and a list without positions gets none.
        auto& list = result.fRefDict[idList];
        const auto [it, inserted] = list.try_emplace(code, TTAVRO_ref{id(position, "ID_REF"), {}, {}});
        if (!inserted)
            throw TemplateBuildError("Справочник " + std::to_string(idList) + " макета содержит две позиции с кодом " +
                                     code);
        // A repeated ID_REF keeps the first position for unit lookups.
        byId.try_emplace(it->second.fId_ref, &it->second);
    });
    // Units are read after all positions of the list, so a unit may come before its position in
    // the XML.
    forEachRow(item, "REFERENCE_UOM", [&](const XmlNode& unit) { addPositionUnit(byId, unit, idList); });
}

}  // namespace

void TTAVRO_TEMPLATE_BUILDER::SetXml(std::string_view text)
{
    // Drops any template built from the previous XML before parsing the new one.
    fTAVRO_Template.reset();
    fXml_template = common::XmlDocument::parse(text);
}

void TTAVRO_TEMPLATE_BUILDER::BuildTemplate()
{
    // Reset first, so a build that throws leaves no template behind.
    fTAVRO_Template.reset();
    const XmlNode root = fXml_template.root();
    if (root.isNull()) throw TemplateBuildError("Макет не загружен");
    // Any other root element yields a null node here.
    const XmlNode gsn = root.name() == "TEMPLATE_ROOT" ? root.firstChild("TEMPLATE_GSN") : XmlNode();
    auto result = std::make_unique<TTAVRO_Template>();
    result->fID_FT = id(gsn.firstChild("DESCRIPTION"), "ID_FT");
    for (XmlNode parts : gsn.children("PARTS"))
        for (XmlNode part : parts.children("row"))
            forEachRow(part, "TABLES", [&](const XmlNode& table) { addTable(*result, table); });
    forEachRow(gsn, "REFERENCES", [&](const XmlNode& list) { addReferenceList(*result, list); });
    forEachRow(gsn, "UNIT_OF_MEASURE", [&](const XmlNode& unit) {
        const std::string code = text(unit, "CODE_UOM");
        addUnique(result->fUOMDict, code, TTAVRO_UOM{id(unit, "ID_UOM")},
                  "Макет содержит две единицы измерения с кодом " + code);
    });
    // The check runs on a projection of the same XML; the result is assigned only after it
    // returns.
    CheckTemplateStructure(*projectTemplate(fXml_template.handle()));
    fTAVRO_Template = std::move(result);
}

}  // namespace ovidat::templates
