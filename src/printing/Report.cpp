/*
 * Reads the template document and the report document into in-memory tables for the printed copy.
 * forRows visits a table's "row" children only when the settings mark that table active, so an
 * inactive or absent table leaves its collections empty. The template side yields parts with their
 * tables, and each table holds its graph tree, its template rows, dead cells and stub columns,
 * each list sorted by its number or order field. Unit, period and reference names go into maps
 * keyed by id. The report side yields report rows grouped by ID_DROW, plus graph cells and stub
 * cells keyed by report row. The lookups return "" or null when an id is missing.
 */
#include "printing/Report.h"

#include <algorithm>
#include <limits>

namespace ovidat::printing {

namespace {

Id idOf(const common::XmlNode& node, const char* name)
{
    // An absent, zero or negative id becomes -1, so "no id" has a single value that the maps and
    // the dead-cell set can compare against.
    const Id id = node.attributeInt(name, -1);
    return id > 0 ? id : -1;
}

int intOf(const common::XmlNode& node, const char* name)
{
    return static_cast<int>(node.attributeInt(name, 0));
}

// A column width in pixels; a width beyond any page is cut to one, so that sums of widths
// stay far from overflowing.
int widthOf(const common::XmlNode& node, const char* name)
{
    constexpr long long kMaxWidth = 10000;
    // For example, 250000 becomes 10000 and -5 becomes 0.
    return static_cast<int>(std::clamp<long long>(node.attributeInt(name, 0), 0, kMaxWidth));
}

template <typename F>
void forRows(const common::XmlNode& parent, const char* table, const TdmSettings& settings, F&& f)
{
    // A null parent or an inactive table visits nothing. Otherwise the rows are the "row" children
    // of the parent's first child with the table's name.
    if (!parent || !settings.isTableActive(table)) return;
    for (const common::XmlNode row : parent.firstChild(table).children("row")) f(row);
}

TRPTGraph readGraph(const common::XmlNode& row)
{
    TRPTGraph graph;
    graph.id = idOf(row, "ID_DGP");
    graph.parent = idOf(row, "ID_PARENT_DGP");
    graph.number = intOf(row, "NUMBER_DGP");
    graph.name = row.attribute("NAME_DGP", "");
    graph.width = widthOf(row, "WIDTH_GRAPH");
    // Only the exact value 1 marks a leaf; an absent attribute counts as 0.
    graph.isLeaf = row.attributeInt("ISLEAF", 0) == 1;
    graph.level = intOf(row, "LVL");
    return graph;
}

// Parents take their children in document order; a graph whose parent is unknown (or
// would make a cycle) is a root.
void linkGraphs(TRPTTable& table)
{
    // Only graphs earlier in the document are searched for a parent, so a child's index is always
    // greater than its parent's. HeaderBuilder relies on this. Example: ids 5, 7, 9, 11 with
    // parents -1, 5, 11, 9 give roots 5 and 9, with 7 a child of 5 and 11 a child of 9; 9 is a
    // root because 11 comes after it.
    for (std::size_t i = 0; i < table.graphs.size(); ++i) {
        const Id parent = table.graphs[i].parent;
        std::size_t found = table.graphs.size();
        for (std::size_t j = 0; j < i; ++j)
            if (table.graphs[j].id == parent) found = j;
        if (found < i) table.graphs[found].children.push_back(i);
        else table.roots.push_back(i);
    }
}

}  // namespace

TReport::TReport(const common::XmlDocument& templateDocument, const common::XmlDocument& reportDocument,
                 const TdmSettings& settings)
{
    // A document without a root, or without the expected child, reads as empty, because forRows
    // ignores a null parent.
    const common::XmlNode root = templateDocument.root();
    if (root) readTemplate(root.firstChild("TEMPLATE_GSN"), settings);
    const common::XmlNode reportRoot = reportDocument.root();
    if (reportRoot) readReport(reportRoot.firstChild("REPORT"), settings);
}

void TReport::readTemplate(const common::XmlNode& gsn, const TdmSettings& settings)
{
    forRows(gsn, "PARTS", settings, [&](const common::XmlNode& partRow) {
        TRPTPart part{idOf(partRow, "ID_DPART"), intOf(partRow, "NUMBER_DPART"), partRow.attribute("NAME_DPART", ""), {}};
        forRows(partRow, "TABLES", settings, [&](const common::XmlNode& tableRow) {
            TRPTTable table;
            readTable(tableRow, table, settings);
            part.tables.push_back(std::move(table));
        });
        // The sort is stable, so tables with equal ORDER_DTABLE keep their document order.
        std::stable_sort(part.tables.begin(), part.tables.end(),
                         [](const TRPTTable& a, const TRPTTable& b) { return a.order < b.order; });
        parts_.push_back(std::move(part));
    });
    forRows(gsn, "UNIT_OF_MEASURE", settings,
            [&](const common::XmlNode& row) { units_[idOf(row, "ID_UOM")] = row.attribute("NAME_UOM", ""); });
    forRows(gsn, "REFERENCES", settings, [&](const common::XmlNode& list) {
        // Positions from every reference list merge into one map keyed by ID_REF.
        forRows(list, "REFERENCE_POSITIONS", settings, [&](const common::XmlNode& row) {
            references_[idOf(row, "ID_REF")] = {row.attribute("CODE_REF", ""), row.attribute("NAME_REF", "")};
        });
    });
    const common::XmlNode periodType = gsn ? gsn.firstChild("PERIOD_TYPE") : common::XmlNode();
    // Periods are read as PERIOD children of PERIOD_TYPE directly, not through "row" rows, but
    // they still obey the settings' active flag.
    if (periodType && settings.isTableActive("PERIOD_TYPE"))
        for (const common::XmlNode period : periodType.children("PERIOD"))
            periods_[idOf(period, "ID_P")] = period.attribute("NAME_P", "");
}

void TReport::readTable(const common::XmlNode& row, TRPTTable& table, const TdmSettings& settings) const
{
    table.id = idOf(row, "ID_DTABLE");
    table.number = intOf(row, "NUMBER_DTABLE");
    table.name = row.attribute("NAME_DTABLE", "");
    table.order = intOf(row, "ORDER_DTABLE");
    table.idUom = idOf(row, "ID_UOM");
    table.widthName = widthOf(row, "WIDTH_COL_NAME");
    table.widthCode = widthOf(row, "WIDTH_COL_CODE");
    table.widthUom = widthOf(row, "WIDTH_COL_UOM");
    forRows(row, "GRAPH_PROGRAPH", settings, [&](const common::XmlNode& g) { table.graphs.push_back(readGraph(g)); });
    linkGraphs(table);
    forRows(row, "ROW_IN_TABLE", settings, [&](const common::XmlNode& r) {
        TRPTItem item;
        // A template row uses ID_DROW both as its own id and as the key that report rows are
        // matched on.
        item.id = item.idDrow = idOf(r, "ID_DROW");
        item.code = intOf(r, "CODE_DROW");
        item.number = intOf(r, "NUMBER_DROW");
        item.name = r.attribute("NAME_DROW", "");
        item.idUom = idOf(r, "ID_UOM");
        item.type = intOf(r, "TYPE_ROW");
        item.idRefLst = idOf(r, "ID_REFLST");
        table.rows.push_back(std::move(item));
    });
    std::stable_sort(table.rows.begin(), table.rows.end(),
                     [](const TRPTItem& a, const TRPTItem& b) { return a.number < b.number; });
    forRows(row, "DEATH_GRAPH_CELL", settings, [&](const common::XmlNode& d) {
        // An absent ID_REF is stored as -1, which isDead matches only for rows with no reference.
        table.deadCells.emplace(idOf(d, "ID_DROW"), idOf(d, "ID_DGP"), idOf(d, "ID_REF"));
    });
    forRows(row, "STUB_IN_TABLE", settings, [&](const common::XmlNode& s) {
        table.stubs.push_back({idOf(s, "ID_DGS"), intOf(s, "NUMBER_DGS"), s.attribute("NAME_DGS", ""), widthOf(s, "WIDTH_DGS")});
    });
    std::stable_sort(table.stubs.begin(), table.stubs.end(),
                     [](const TRPTStub& a, const TRPTStub& b) { return a.number < b.number; });
}

void TReport::readReport(const common::XmlNode& report, const TdmSettings& settings)
{
    forRows(report, "ROW_REPORT", settings, [&](const common::XmlNode& r) {
        TRPTItem item;
        // ID_ROWRPT is read without idOf, so 0 stays 0 rather than becoming -1; cells_ and
        // stubCells_ use the same raw reading, so the keys agree.
        item.id = r.attributeInt("ID_ROWRPT", -1);
        item.idDrow = idOf(r, "ID_DROW");
        item.number = intOf(r, "NUMBER_ROW");
        item.name = r.attribute("VALUE_FREE_ROW", "");
        item.idUom = idOf(r, "ID_UOM");
        item.type = intOf(r, "TYPE_ROW");
        item.idRef = idOf(r, "ID_REF");
        item.idRefLst = idOf(r, "ID_REFLST");
        // A multimap, since a block's template row can carry many report rows.
        reportRows_.emplace(item.idDrow, std::move(item));
    });
    forRows(report, "GRAPH_CELL", settings, [&](const common::XmlNode& c) {
        // A repeated key keeps the last value read.
        cells_[{c.attributeInt("ID_ROWRPT", -1), idOf(c, "ID_DGP"), idOf(c, "ID_UOM")}] = c.attribute("VALUE_GCELL", "");
    });
    forRows(report, "CELL_STUB", settings, [&](const common::XmlNode& c) {
        stubCells_[{c.attributeInt("ID_ROWRPT", -1), idOf(c, "ID_DGS")}] =
            TRPTStubCell{c.attribute("VALUE_STRING", ""), c.attribute("VALUE_NUMBER", ""), c.attribute("VALUE_DATE", ""),
                         idOf(c, "ID_REF"), idOf(c, "ID_UOM")};
    });
}

std::string TReport::unitName(Id idUom) const
{
    const auto found = units_.find(idUom);
    return found == units_.end() ? std::string() : found->second;
}

std::string TReport::periodName(Id idP) const
{
    const auto found = periods_.find(idP);
    return found == periods_.end() ? std::string() : found->second;
}

const TRPTReference* TReport::reference(Id idRef) const
{
    const auto found = references_.find(idRef);
    return found == references_.end() ? nullptr : &found->second;
}

std::vector<const TRPTItem*> TReport::reportRows(Id idDrow) const
{
    std::vector<const TRPTItem*> rows;
    // The pointers refer into reportRows_ and stay valid as long as this TReport lives.
    const auto [first, last] = reportRows_.equal_range(idDrow);
    for (auto it = first; it != last; ++it) rows.push_back(&it->second);
    std::stable_sort(rows.begin(), rows.end(), [](const TRPTItem* a, const TRPTItem* b) { return a->number < b->number; });
    return rows;
}

std::string TReport::cellValue(const TRPTItem& reportRow, Id idDgp) const
{
    const auto exact = cells_.find({reportRow.id, idDgp, reportRow.idUom});
    if (exact != cells_.end()) return exact->second;
    // A cell stored under another unit of the same row still belongs to it.
    const auto near = cells_.lower_bound({reportRow.id, idDgp, std::numeric_limits<Id>::min()});
    if (near != cells_.end() && std::get<0>(near->first) == reportRow.id && std::get<1>(near->first) == idDgp)
        return near->second;
    return {};
}

const TRPTStubCell* TReport::stubCell(const TRPTItem& reportRow, Id idDgs) const
{
    const auto found = stubCells_.find({reportRow.id, idDgs});
    return found == stubCells_.end() ? nullptr : &found->second;
}

bool TReport::isDead(const TRPTTable& table, Id idDrow, Id idDgp, Id idRef) const
{
    // A dead cell without a position blocks the rows that are not reference-block rows.
    return table.deadCells.count({idDrow, idDgp, idRef > 0 ? idRef : -1}) > 0;
}

}  // namespace ovidat::printing
