/*
 * Checks the graph trees and reference-position trees of a template's datasets, and its
 * identifying attributes, raising TemplateBuildError with a readable message at the first
 * violation. Graphs are grouped by table and positions by list, in order of first appearance. Each
 * group is first checked for a repeated id and then for depth. The depth walk goes breadth first
 * from the roots, so records on a parent cycle are never visited. The attribute check goes record
 * by record through form, parts, tables, rows, graphs, lists, positions and units.
 */
#include "templates/TemplateStructure.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "templates/AttributeValues.h"

namespace ovidat::templates {

namespace {

// One tree of records (the graphs of a table, the positions of a list) by id and parent id.
struct TreeItem {
    std::int64_t id;
    std::int64_t parent;
};

// The id of the first record nested deeper than kMaxTreeDepth, or -1. Levels are
// assigned breadth first from the roots (records without a parent in the tree), so
// the walk is iterative and records on a cycle are never reached.
std::int64_t tooDeep(const std::vector<TreeItem>& items)
{
    // Maps each id of the tree to the indexes of its direct children.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> children;
    std::vector<std::size_t> level;
    // Every id is registered first, so that a parent can be recognised as a member of this tree
    // whatever the record order.
    for (std::size_t i = 0; i < items.size(); ++i) children[items[i].id];
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::int64_t parent = idOrNone(items[i].parent);
        // A record whose parent is none or lies outside this tree becomes a root at level 1. If
        // two records name each other as parents, neither becomes a root, so both stay unreached.
        if (parent != -1 && children.contains(parent))
            children[parent].push_back(i);
        else
            level.push_back(i);
    }
    // Example: items {1,none},{2,1},{3,2} give levels [1], [2], [3] and then empty, so -1 is
    // returned. A chain of kMaxTreeDepth + 1 records returns the id of the last record.
    for (int depth = 1; !level.empty(); ++depth) {
        if (depth > kMaxTreeDepth) return items[level.front()].id;
        std::vector<std::size_t> next;
        // Records with a non-positive id do not expand, so nothing below them is reached.
        for (std::size_t i : level)
            if (items[i].id > 0)
                for (std::size_t child : children[items[i].id]) next.push_back(child);
        level = std::move(next);
    }
    return -1;
}

// The id that two records of one tree share, or -1.
std::int64_t repeatedId(const std::vector<TreeItem>& items)
{
    // Used as a set: emplace reports false for an id seen before.
    std::unordered_map<std::int64_t, bool> seen;
    for (const TreeItem& item : items)
        if (item.id > 0 && !seen.emplace(item.id, true).second) return item.id;
    return -1;
}

// Names a table by its number when the table is found and numbered; otherwise by its id in
// parentheses, or by a note that the id is missing.
std::string tableName(const TemplateDatasets& data, std::int64_t idTable)
{
    const std::uint32_t i = data.tableById.first(idTable);
    if (i != IdIndex::kNone && !isEmpty(data.descriptionTable[i].NUMBER_DTABLE))
        return std::to_string(data.descriptionTable[i].NUMBER_DTABLE);
    return "(ID_DTABLE " + (isEmpty(idTable) ? std::string("не указан") : std::to_string(idTable)) + ")";
}

std::string listName(std::int64_t idList)
{
    return isEmpty(idList) ? std::string("без ID_REFLST") : std::to_string(idList);
}

void checkGraphs(const TemplateDatasets& data)
{
    // Keeps first-appearance order, because unordered_map iteration order is unspecified and the
    // reported table must not vary between runs.
    std::vector<std::int64_t> order;
    std::unordered_map<std::int64_t, std::vector<TreeItem>> byTable;
    for (const auto& g : data.descriptionGraphP) {
        auto [it, inserted] = byTable.try_emplace(g.ID_DTABLE);
        if (inserted) order.push_back(g.ID_DTABLE);
        it->second.push_back({g.ID_DGP, g.ID_PARENT_DGP});
    }
    for (std::int64_t idTable : order) {
        const auto& items = byTable[idTable];
        // Repeats are checked before depth, so the depth walk never sees two records sharing a
        // positive id.
        if (const std::int64_t id = repeatedId(items); id != -1)
            throw TemplateBuildError("Таблица " + tableName(data, idTable) +
                                     " макета содержит две графы с идентификатором " + std::to_string(id));
        if (const std::int64_t id = tooDeep(items); id != -1)
            throw TemplateBuildError("Графа " + std::to_string(id) + " таблицы " + tableName(data, idTable) +
                                     " макета вложена глубже " + std::to_string(kMaxTreeDepth) + " уровней");
    }
}

void checkPositions(const TemplateDatasets& data)
{
    std::vector<std::int64_t> order;
    std::unordered_map<std::int64_t, std::vector<TreeItem>> byList;
    for (const auto& p : data.reference) {
        auto [it, inserted] = byList.try_emplace(p.ID_REFLST);
        if (inserted) order.push_back(p.ID_REFLST);
        it->second.push_back({p.ID_REF, p.ID_PARENT_REF});
    }
    for (std::int64_t idList : order) {
        const auto& items = byList[idList];
        if (const std::int64_t id = repeatedId(items); id != -1)
            throw TemplateBuildError("Справочник " + listName(idList) +
                                     " макета содержит две позиции с идентификатором " + std::to_string(id));
        if (const std::int64_t id = tooDeep(items); id != -1)
            throw TemplateBuildError("Позиция " + std::to_string(id) + " справочника " + listName(idList) +
                                     " макета вложена глубже " + std::to_string(kMaxTreeDepth) + " уровней");
    }
}

// Raises the error for an attribute of an item when `valid` is false.
void require(bool valid, const char* attribute, const std::string& item)
{
    if (!valid)
        throw TemplateBuildError(std::string("В макете не указан или неверен атрибут ") + attribute + " " + item);
}

// A function template, so that require can test numbers and texts of any field type for emptiness
// alike.
template <class T>
bool present(T value)
{
    return !isEmpty(value);
}

void checkTableAttributes(const TemplateDatasets& data)
{
    for (const auto& t : data.descriptionTable) {
        // The item text is built for every record so that a failing require can name it.
        const std::string item = "таблицы \"" + std::string(t.NAME_DTABLE) + "\"";
        require(t.ID_DTABLE > 0, "ID_DTABLE", item);
        require(present(t.NUMBER_DTABLE), "NUMBER_DTABLE", item);
    }
    for (const auto& r : data.descriptionRow) {
        const std::string item = "строки \"" + std::string(r.NAME_DROW) + "\" таблицы " + tableName(data, r.ID_DTABLE);
        require(r.ID_DROW > 0, "ID_DROW", item);
        require(present(r.CODE_DROW), "CODE_DROW", item);
        // A row kind is valid only in the range 1 to 4.
        require(r.TYPE_ROW >= 1 && r.TYPE_ROW <= 4, "TYPE_ROW", item);
    }
    for (const auto& g : data.descriptionGraphP)
        require(g.ID_DGP > 0, "ID_DGP",
                "графы \"" + std::string(g.NAME_DGP) + "\" таблицы " + tableName(data, g.ID_DTABLE));
}

void checkReferenceAttributes(const TemplateDatasets& data)
{
    for (const auto& l : data.referenceList)
        require(l.ID_REFLST > 0, "ID_REFLST", "справочника \"" + std::string(l.NAME_REFLST) + "\"");
    for (const auto& p : data.reference) {
        const std::string item = "позиции \"" + std::string(p.NAME_REF) + "\" справочника " + listName(p.ID_REFLST);
        require(p.ID_REF > 0, "ID_REF", item);
        require(!p.CODE_REF.empty(), "CODE_REF", item);
    }
    for (const auto& u : data.uomList) {
        const std::string item = "единицы измерения \"" + std::string(u.NAME_UOM) + "\"";
        require(u.ID_UOM > 0, "ID_UOM", item);
        require(!u.CODE_UOM.empty(), "CODE_UOM", item);
    }
}

}  // namespace

// The first failing attribute raises, in this order: form, parts, tables, rows, graphs, reference
// lists, positions, units.
void CheckTemplateAttributes(const TemplateDatasets& data)
{
    for (const auto& f : data.formTemplate) {
        require(f.ID_FT > 0, "ID_FT", "описания макета (DESCRIPTION)");
        require(!f.INDEX_FT.empty(), "INDEX_FT", "описания макета (DESCRIPTION)");
        require(!f.NAME_FT.empty(), "NAME_FT", "описания макета (DESCRIPTION)");
    }
    for (const auto& p : data.descriptionPart)
        require(p.ID_DPART > 0, "ID_DPART", "раздела \"" + std::string(p.NAME_DPART) + "\"");
    checkTableAttributes(data);
    checkReferenceAttributes(data);
}

// Graphs are checked before positions, so a template with faults in both reports the graph fault.
void CheckTemplateStructure(const TemplateDatasets& data)
{
    checkGraphs(data);
    checkPositions(data);
}

}  // namespace ovidat::templates
