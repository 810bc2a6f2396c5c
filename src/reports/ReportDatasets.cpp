/*
 * Converts between the report document's stored rows and cells and the in-memory report datasets.
 * Loading takes rows and cells in ID_ROWRPT order, narrows attributes to their field types, fills
 * fields from the template and rejects a cell repeated by its three identifiers. Saving rebuilds
 * the document from scratch: DESCRIPTION first, then the rows in index order, then the cells.
 * ReadReportRowsChecked runs the same row conversion and duplicate check without touching the
 * datasets. LoadMissingFixedRows adds fixed template rows the report lacks.
 */
#include "reports/ReportDatasets.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "reports/FlatIndex.h"
#include "reports/ReportRowsChecked.h"

namespace ovidat::reports {
namespace {

using templates::TemplateDatasets;

// Message for a row attribute that does not fit its field; line is the row's line in the parsed
// text.
std::string rangeError(int line, std::string_view name)
{
    return "Ошибка в XML представлении отчета: строка " + std::to_string(line) +
           ", элемент <row> списка <ROW_REPORT>: значение атрибута " + std::string(name) +
           " вне допустимого диапазона.";
}

// An absent value becomes the target type's null. kNull<T> itself and anything below it count as
// out of range, so a stored number can never turn into null. For std::int16_t, 40000 exceeds 32767
// and throws.
template <class T>
T narrow(std::int64_t value, int line, std::string_view name)
{
    if (isNull(value)) return kNull<T>;
    if (value <= kNull<T> || value > std::numeric_limits<T>::max()) throw ReportFormatError(rangeError(line, name));
    return static_cast<T>(value);
}

const templates::DescriptionRowRecord* templateRow(const TemplateDatasets& data, std::int64_t idDrow)
{
    // kNone means the template has no row with this ID_DROW, which gives nullptr.
    const auto i = data.rowById.first(idDrow);
    return i == templates::IdIndex::kNone ? nullptr : &data.descriptionRow[i];
}

std::string unitName(const TemplateDatasets& data, std::int64_t idUom)
{
    // An unknown unit gives an empty name, not an error.
    const auto i = data.uomById.first(idUom);
    return i == templates::IdIndex::kNone ? std::string() : std::string(data.uomList[i].NAME_UOM);
}

// The dataset record of a stored row, template-derived fields included.
ReportRow rowFromDocument(const StoredRow& stored, const TemplateDatasets& data)
{
    ReportRow row;
    row.ID_ROWRPT = stored.ID_ROWRPT;
    row.ID_DROW = stored.ID_DROW;
    row.ID_DTABLE = stored.ID_DTABLE;
    row.TYPE_ROW = narrow<std::int16_t>(stored.TYPE_ROW, stored.line, "TYPE_ROW");
    row.VALUE_FREE_ROW = stored.VALUE_FREE_ROW;
    // Absent, zero or negative NUMBER_ROW leaves the field at its default; only a positive number
    // is narrowed. ID_REF below follows the same rule without narrowing.
    if (!isNull(stored.NUMBER_ROW) && stored.NUMBER_ROW > 0)
        row.NUMBER_ROW = narrow<std::int32_t>(stored.NUMBER_ROW, stored.line, "NUMBER_ROW");
    if (!isNull(stored.ID_REF) && stored.ID_REF > 0) row.ID_REF = stored.ID_REF;
    // In the dataset, -1 marks no unit; idWhenSet turns it back into an absent attribute on save.
    row.ID_UOM = isNull(stored.ID_UOM) ? -1 : stored.ID_UOM;
    row.NAME_UOM = unitName(data, row.ID_UOM);
    // A row whose template row is gone keeps only its stored fields; CODE_DROW, FORMAT_UOM and
    // ID_REFLST stay at their defaults.
    if (const auto* t = templateRow(data, row.ID_DROW)) {
        row.CODE_DROW = t->CODE_DROW;
        row.FORMAT_UOM = std::string(t->FORMAT_UOM);
        // Only row types 3 and 5 take the template row's reference list, and only when the
        // template sets one.
        if ((row.TYPE_ROW == 3 || row.TYPE_ROW == 5) && !templates::isEmpty(t->ID_REFLST)) row.ID_REFLST = t->ID_REFLST;
    }
    return row;
}

std::int64_t idWhenSet(std::int64_t value)
{
    // Both null and -1 mean no identifier, and both are written as an absent attribute.
    return isNull(value) || value == -1 ? kNull<std::int64_t> : value;
}

StoredRow rowForDocument(const ReportRow& row)
{
    StoredRow stored;
    stored.ID_REF = idWhenSet(row.ID_REF);
    stored.ID_REFLST = idWhenSet(row.ID_REFLST);
    stored.ID_UOM = idWhenSet(row.ID_UOM);
    stored.ID_ROWRPT = row.ID_ROWRPT;
    stored.ID_DTABLE = row.ID_DTABLE;
    stored.VALUE_FREE_ROW = row.VALUE_FREE_ROW;
    stored.NUMBER_ROW = isNull(row.NUMBER_ROW) ? kNull<std::int64_t> : row.NUMBER_ROW;
    stored.ID_DROW = row.ID_DROW;
    stored.TYPE_ROW = isNull(row.TYPE_ROW) ? kNull<std::int64_t> : row.TYPE_ROW;
    return stored;
}

// Positions of the items in stable order of their ID_ROWRPT.
template <class Item>
std::vector<std::uint32_t> orderByRowId(const std::vector<Item>& items)
{
    // Starts as the identity order. The stable sort runs only for unsorted input, so sorted input
    // costs one pass. Rows with equal ID_ROWRPT keep their document order, which decides which of
    // two repeated cells gets reported.
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0U);
    const bool sorted = std::is_sorted(items.begin(), items.end(),
                                       [](const Item& a, const Item& b) { return a.ID_ROWRPT < b.ID_ROWRPT; });
    if (!sorted) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return items[a].ID_ROWRPT < items[b].ID_ROWRPT; });
    }
    return order;
}

std::string repeatedCellError(const StoredCell& cell)
{
    return "Ошибка в XML представлении отчета: строка " + std::to_string(cell.line) +
           ", ячейка (ID_ROWRPT=" + integerText(cell.ID_ROWRPT) + ", ID_DGP=" + integerText(cell.ID_DGP) +
           ", ID_UOM=" + integerText(cell.ID_UOM) + ") указана повторно.";
}

GraphCellTable cellsFromDocument(const ReportDocument& document)
{
    const auto& cells = document.cells();
    GraphCellTable table;
    std::size_t textBytes = 0;
    // Value lengths are summed first so the table's text buffer is reserved once.
    for (const StoredCell& cell : cells) textBytes += cell.valueLength;
    table.reserve(cells.size(), textBytes);
    for (std::uint32_t i : orderByRowId(cells)) {
        const StoredCell& cell = cells[i];
        // append refuses a cell whose ID_ROWRPT, ID_DGP and ID_UOM are already in the table; the
        // error names the later cell in this order.
        if (!table.append(cell.ID_ROWRPT, cell.ID_DGP, cell.ID_UOM, document.cellValue(cell)))
            throw ReportFormatError(repeatedCellError(cell));
    }
    return table;
}

}  // namespace

std::string ApplicationVersionText(const std::string& versionSoftware, bool personalMode)
{
    // For example, "1.2" gives "1.2.ARM" in personal mode and "1.2.MP" otherwise.
    return versionSoftware + (personalMode ? ".ARM" : ".MP");
}

void ReportDatasets::clear()
{
    rows_.clear();
    cells_.clear();
    stubs_.clear();
}

void ReportDatasets::SaveDataSetToReportXMLDoc(ReportDocument& document, const ReportHeader& header,
                                               const TUsers& users, const ReportWriteContext& context) const
{
    // startReport discards the whole previous document, including any element not rewritten below.
    common::XmlNode description = document.startReport();
    description.setAttribute("APP_VER", context.APP_VER);
    description.setAttribute("DB_VER", integerText(context.DB_VER));
    description.setAttribute("FT_VER", integerText(context.FT_VER));
    users.FillNodeFromDS(description);
    if (header.COMMENT_RPTI) description.setAttribute("COMMENT", *header.COMMENT_RPTI);
    if (header.ID_REF) description.setAttribute("ID_REF", integerText(*header.ID_REF));
    description.setAttribute("ID_FT", integerText(header.ID_FT));
    description.setAttribute("ID_P", integerText(header.ID_P));
    description.setAttribute("CODE_ESN", header.CODE_ESN);
    description.setAttribute("NAME_ESN",
                             context.GetNameESNByCode ? context.GetNameESNByCode(header.CODE_ESN) : std::string());

    bool rowsWritten = false;
    for (RowsTable::Position p : rows_.indexOrder()) {
        const ReportRow& row = rows_[p];
        // Rows whose ID_ROWRPT is -1 are left out of the document.
        if (row.ID_ROWRPT == -1) continue;
        // ROW_REPORT is created with the first written row, so a report with no written rows gets
        // no row list.
        if (!rowsWritten) document.startRowList();
        rowsWritten = true;
        document.addRow(rowForDocument(row));
    }
    // Cells are written only when at least one row was; with no rows, GRAPH_CELL is left out even
    // when cells exist.
    if (!rowsWritten || cells_.empty()) return;
    document.startCellList();
    // The text reserve assumes eight bytes per value; addCell still grows the buffer past that.
    document.reserveCells(cells_.size(), cells_.size() * 8);
    cells_.forEach(
        [&](const GraphCell& cell) { document.addCell(cell.ID_ROWRPT, cell.ID_DGP, cell.ID_UOM, cell.VALUE_GCELL); });
}

void ReportDatasets::LoadReportDataSetsFromXML(ReportDocument& document, const TemplateDatasets& templateData)
{
    // USERS is added before reading, so it stays in the document even when reading then throws.
    EnsureReportUsersNode(document.dom());
    RowsTable rows;
    const auto& stored = document.rows();
    for (std::uint32_t i : orderByRowId(stored)) rows.append(rowFromDocument(stored[i], templateData));
    GraphCellTable cells = cellsFromDocument(document);
    // Rows and cells are built in locals and moved in only after both succeed, so a
    // ReportFormatError leaves the current datasets as they were.
    rows_ = std::move(rows);
    cells_ = std::move(cells);
}

RowsTable ReadReportRowsChecked(const ReportDocument& document, const TemplateDatasets& templateData)
{
    RowsTable rows;
    const auto& stored = document.rows();
    // This is the same conversion as the load, so it raises the same range errors.
    for (std::uint32_t i : orderByRowId(stored)) rows.append(rowFromDocument(stored[i], templateData));
    // The cells in the order the load takes them, so that the same repeated cell is named.
    const auto& cells = document.cells();
    FlatIndex seen;
    seen.reserve(cells.size());
    for (std::uint32_t i : orderByRowId(cells)) {
        const StoredCell& cell = cells[i];
        // The hash only narrows the search; same compares all three identifiers exactly, so a
        // collision is never taken as a repeat.
        const std::uint64_t hash = combineHash(combineHash(mixHash(static_cast<std::uint64_t>(cell.ID_ROWRPT)),
                                                           cell.ID_DGP),
                                               cell.ID_UOM);
        const auto same = [&](std::uint32_t p) {
            return cells[p].ID_ROWRPT == cell.ID_ROWRPT && cells[p].ID_DGP == cell.ID_DGP &&
                   cells[p].ID_UOM == cell.ID_UOM;
        };
        // kNone means i was inserted; any other result is an earlier cell with the same three
        // identifiers.
        if (seen.findOrInsert(hash, i, same) != FlatIndex::kNone) throw ReportFormatError(repeatedCellError(cell));
    }
    return rows;
}

void ReportDatasets::LoadMissingFixedRows(const TemplateDatasets& templateData, const RowIdSource& newRowId)
{
    // New rows are gathered before any is appended, so hasTemplateRow answers from the rows as
    // they were on entry.
    std::vector<ReportRow> missing;
    for (const auto& table : templateData.descriptionTable) {
        // lower_bound requires descriptionRow sorted by ID_DTABLE. It finds the table's first row,
        // and the loop walks that contiguous run.
        const auto first = std::lower_bound(
            templateData.descriptionRow.begin(), templateData.descriptionRow.end(), table.ID_DTABLE,
            [](const templates::DescriptionRowRecord& r, std::int64_t id) { return r.ID_DTABLE < id; });
        for (auto t = first; t != templateData.descriptionRow.end() && t->ID_DTABLE == table.ID_DTABLE; ++t) {
            // Only fixed rows (TYPE_ROW 1) whose ID_DROW no report row uses yet are added.
            if (t->TYPE_ROW != 1 || rows_.hasTemplateRow(t->ID_DROW)) continue;
            ReportRow row;
            row.ID_DTABLE = table.ID_DTABLE;
            row.ID_DROW = t->ID_DROW;
            row.TYPE_ROW = 1;
            row.CODE_DROW = t->CODE_DROW;
            // An empty template unit gives null here, where rowFromDocument uses -1; both are
            // written as an absent attribute.
            row.ID_UOM = templates::isEmpty(t->ID_UOM) ? kNull<std::int64_t> : t->ID_UOM;
            row.FORMAT_UOM = std::string(t->FORMAT_UOM);
            missing.push_back(std::move(row));
        }
    }
    for (ReportRow& row : missing) {
        // Identifiers are drawn in template order, one generator call per new row.
        row.ID_ROWRPT = newRowId();
        rows_.append(std::move(row));
    }
}

templates::ReportRowInfo RowsTableSource::row(std::size_t index) const
{
    // index is a position in the rows table; absent identifiers and TYPE_ROW reach the template
    // checks as -1.
    const ReportRow& r = rows_[static_cast<RowsTable::Position>(index)];
    templates::ReportRowInfo info;
    info.ID_ROWRPT = r.ID_ROWRPT;
    info.ID_DROW = idOrMinusOne(r.ID_DROW);
    info.ID_DTABLE = idOrMinusOne(r.ID_DTABLE);
    info.TYPE_ROW = isNull(r.TYPE_ROW) ? -1 : r.TYPE_ROW;
    info.ID_REF = idOrMinusOne(r.ID_REF);
    info.ID_UOM = idOrMinusOne(r.ID_UOM);
    return info;
}

}  // namespace ovidat::reports
