// Building the grid of one table: columns, graph bands and records.
#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "reports/ReportData.h"
#include "reports/input/InputTable.h"
#include "reports/input/InputTableLayout.h"
#include "reports/input/InputTableTemplate.h"
#include "templates/TemplateDocument.h"
#include "templates/TemplateStructure.h"

namespace ovidat::reports {

using templates::isEmpty;

namespace {

// Captions of the hidden service columns, indexed by field minus fldIdDRow, so their order must
// match the fields from fldIdDRow to kFixedFieldCount - 1.
const char* const kHiddenCaptions[] = {
    "IdDRow",           "IdRow",           "№ строки таблицы",      "Тип строки",
    "Справочник",       "Тип Справочника", "Полнота итога позиции", "Заполнение полных итогов",
    "Признак удаления", "Формат"};

// Replaces the template's empty marker with a default; for example an empty WIDTH_COL_NAME gives
// 50.
int widthOr(std::int32_t width, int fallback)
{
    return isEmpty(width) ? fallback : width;
}

}  // namespace

// The report, template and user-interaction objects are held by reference and must outlive the
// table.
TInputTable::TInputTable(ReportData& report, const templates::TemplateDocument& templateDocument, RowIdSource newRowId,
                         platform::IUserInteraction& ui)
    : FReport(report), FTemplate(templateDocument), FNewRowId(std::move(newRowId)), FUi(ui)
{
}

TInputTable::~TInputTable()
{
    Unsubscribe();
}

// FStructureRevision goes up on each clear, so holders of row or column indices can tell the grid
// was rebuilt. FLastUid is not reset, so record uids keep growing across rebuilds.
void TInputTable::ClearTable()
{
    FGCProperties.clear();
    FRecords.clear();
    FColumns.clear();
    FGraphs.clear();
    FBands.clear();
    FSequenceOrderBlocks.clear();
    FHaveGraphPrographWithoutUOM = false;
    FHaveGraphPrographWithUOM = false;
    FHasBlocks = false;
    FFirstEditing = {-1, -1};
    FFocused = {-1, -1};
    ++FStructureRevision;
}

// Columns are built before records because records size their Values by FGraphs and the
// unit-column flags are set while the graph bands are built.
void TInputTable::BuildTable(std::int64_t idDTable)
{
    ClearTable();
    FData = FTemplate.datasets();
    // The table template is rebuilt only when the table id changes; a rebuild of the same table
    // reuses it.
    if (!FTable || FIdDTable != idDTable) FTable = std::make_unique<TInputTableTemplate>(*FData, idDTable);
    FIdDTable = idDTable;
    // Header height is 0 when the table is not in the template or its height is empty.
    FHeaderHeight = FTable->found() ? widthOr(FTable->table().HEIGHT_HEADER, 0) : 0;
    BuildColumns();
    BuildRecords();
    // Fixed rows the report lacked get report rows here, after records exist. Each fixed record
    // still without a row id is then matched by its template row id with a null second key.
    FReport.LoadMissingFixedRows(FTemplate, FNewRowId);
    const RowsTable& rows = FReport.datasets().rows();
    for (auto& record : FRecords) {
        if (record.Kind != TRecordKind::FixedRow || record.IdRow != -1) continue;
        const RowsTable::Position found = rows.locate(record.IdDRow, kNull<std::int64_t>);
        if (found != RowsTable::kNone) record.IdRow = rows[found].ID_ROWRPT;
    }
    RestoreLayout();
    // The number column is shown only when BuildRecords met a block row of type 2 to 4.
    FColumns[fldNumber].Visible = FHasBlocks;
    FColumns[fldUom].Visible = UnitColumnShown();
    // Focus starts on the first editable cell.
    FFirstEditing = FindFirstEditableCell();
    FFocused = FFirstEditing;
}

// The unit column needs a loaded template, row-priority units and at least one leaf graph without
// its own unit.
bool TInputTable::UnitColumnShown() const
{
    return FTable && FTable->priorityRow() && FHaveGraphPrographWithoutUOM;
}

// Fixed columns fill the first kFixedFieldCount slots. BuildGraphBands then appends one column per
// leaf graph, in the same order as FGraphs.
void TInputTable::BuildColumns()
{
    const bool found = FTable->found();
    const auto& table = FTable->table();
    FColumns.resize(kFixedFieldCount);
    // The number and unit columns start hidden; BuildTable decides their visibility after the
    // records are loaded.
    FColumns[fldNumber] = {"№ строки", "№ строки", 50, false};
    FColumns[fldName] = {"А", found ? std::string(table.NAME_HEADER_GRAPH) : "",
                         found ? widthOr(table.WIDTH_COL_NAME, 50) : 50, true};
    FColumns[fldCode] = {"Б", "Код", found ? widthOr(table.WIDTH_COL_CODE, 50) : 50, true};
    FColumns[fldUom] = {"В", "Ед.изм.", found ? widthOr(table.WIDTH_COL_UOM, 50) : 50, false};
    for (int field = fldIdDRow; field < kFixedFieldCount; ++field)
        FColumns[static_cast<std::size_t>(field)] = {kHiddenCaptions[field - fldIdDRow],
                                                     kHiddenCaptions[field - fldIdDRow], 50, false};
    // Graphs of this table are grouped by parent id; the root call below starts from the -1 key.
    GraphChildren children;
    for (const auto& graph : FData->descriptionGraphP)
        if (graph.ID_DTABLE == FIdDTable) children[idOrNone(graph.ID_PARENT_DGP)].push_back(&graph);
    // Stable sort by NUMBER_DGP, so siblings with equal numbers keep their dataset order.
    for (auto& [parent, graphs] : children)
        std::stable_sort(graphs.begin(), graphs.end(),
                         [](const auto* a, const auto* b) { return a->NUMBER_DGP < b->NUMBER_DGP; });
    BuildGraphBands(children, -1, FBands, 1);
}

// The template loader keeps graph ids unique within a table and the nesting within
// kMaxTreeDepth; the depth guard keeps this recursion bounded on its own as well.
void TInputTable::BuildGraphBands(const GraphChildren& children, std::int64_t idParent,
                                  std::vector<TGraphBand>& bands, int depth)
{
    const auto level = children.find(idParent);
    // Stops on a parent with no children or past the depth limit; such a non-leaf band keeps its
    // own template width.
    if (level == children.end() || depth > templates::kMaxTreeDepth) return;
    for (const auto* graph : level->second) {
        TGraphBand band{graph->ID_DGP, std::string(graph->NAME_DGP), widthOr(graph->WIDTH_GRAPH, 50), -1, {}};
        // Only leaf graphs become columns. Each leaf also sets one of the two unit flags that
        // later decide whether the unit column and unit label show.
        if (graph->ISLEAF == 1) {
            const std::int64_t unit = idOrNone(graph->ID_UOM);
            if (unit > 0) {
                FHaveGraphPrographWithUOM = true;
                band.Caption += ", " + std::string(FTable->unitName(unit));
            } else {
                FHaveGraphPrographWithoutUOM = true;
            }
            // Column ties the band to its grid column so UpdateBandWidths can copy the width back.
            band.Column = static_cast<int>(FColumns.size());
            // The column caption is the 1-based leaf ordinal, so the third leaf reads "3".
            // WidthGiven is true only when the template set the width.
            FColumns.push_back(
                {std::to_string(FGraphs.size() + 1), band.Caption, band.Width, true, !isEmpty(graph->WIDTH_GRAPH)});
            // A graph without its own unit stores -1, which ComputeCellUnit reads as "use the row
            // or table unit".
            FGraphs.push_back({graph->ID_DGP, unit > 0 ? unit : -1, std::string(graph->FORMAT_UOM)});
        } else if (graph->ID_DGP > 0) {
            BuildGraphBands(children, graph->ID_DGP, band.Children, depth + 1);
            if (!band.Children.empty()) {
                // A parent is as wide as its children together; children of 50 and 80 give 130.
                band.Width = 0;
                for (const auto& child : band.Children) band.Width += child.Width;
            }
        }
        bands.push_back(std::move(band));
    }
}

void TInputTable::RestoreLayout()
{
    // On any early return the widths from the template stay and FLayoutRestored stays false.
    FLayoutRestored = false;
    if (FLayoutFolder.empty()) return;
    // The saved layout is keyed by file name and template version, and the loader is given the
    // current column count, so Widths is indexed by column.
    const auto layout = LoadInputTableLayout(FLayoutFolder + "/" + LayoutFileName(), FVersionFT, FColumns.size());
    if (!layout) return;
    for (std::size_t column = 0; column < FColumns.size(); ++column) {
        FColumns[column].Width = layout->Widths[column];
        FColumns[column].WidthGiven = true;
    }
    // Band widths are rederived from the restored column widths.
    UpdateBandWidths(FBands);
    FLayoutRestored = true;
}

// Leaf bands take their column's width, parent bands the sum of their children.
void TInputTable::UpdateBandWidths(std::vector<TGraphBand>& bands)
{
    for (auto& band : bands) {
        if (band.Column >= 0) {
            band.Width = FColumns[static_cast<std::size_t>(band.Column)].Width;
            continue;
        }
        UpdateBandWidths(band.Children);
        if (band.Children.empty()) continue;
        band.Width = 0;
        for (const auto& child : band.Children) band.Width += child.Width;
    }
}

void TInputTable::SetColumnWidth(int column, int width)
{
    // A column out of range or a negative width is ignored.
    if (column < 0 || column >= ColumnCount() || width < 0) return;
    FColumns[static_cast<std::size_t>(column)].Width = width;
    FColumns[static_cast<std::size_t>(column)].WidthGiven = true;
    UpdateBandWidths(FBands);
    // Every width change is saved at once as a full layout. A save error is shown to the user and
    // not passed on, so the in-memory width stays changed.
    if (FLayoutFolder.empty()) return;
    TInputTableLayout layout;
    for (const auto& c : FColumns) layout.Widths.push_back(c.Width);
    try {
        SaveInputTableLayout(FLayoutFolder + "/" + LayoutFileName(), FVersionFT, layout);
    } catch (const Error& error) {
        platform::showError(FUi, error.what());
    }
}

// Walks template rows in template order: type 1 gives one fixed record, types 2 to 4 a header then
// its report rows then an empty input row, and any other type one Other record. The whole list is
// sorted at the end.
void TInputTable::BuildRecords()
{
    const std::size_t valueCount = FGraphs.size();
    // The report rows of each template row, in the dataset's index order.
    const RowsTable& rows = FReport.datasets().rows();
    // Report rows are grouped by template row once, so each template row gets its rows in the
    // dataset's index order without rescanning.
    std::unordered_map<std::int64_t, std::vector<RowsTable::Position>> byTemplateRow;
    // With an inactive dataset no rows are grouped, and every fixed record loads as if the report
    // had no row.
    if (rows.active())
        for (RowsTable::Position position : rows.indexOrder())
            byTemplateRow[rows[position].ID_DROW].push_back(position);
    for (const auto* row : FTable->rows()) {
        TInputRecord record = TemplateRecord(*row);
        record.Values.assign(valueCount, std::string());
        const auto found = byTemplateRow.find(row->ID_DROW);
        // Shared empty list for template rows that have no report rows.
        static const std::vector<RowsTable::Position> none;
        const auto& reportRows = found == byTemplateRow.end() ? none : found->second;
        const std::int16_t type = row->TYPE_ROW;
        if (type >= 2 && type <= 4) FHasBlocks = true;
        if (type == 1) {
            LoadFixedRow(record, reportRows);
            AppendRecord(std::move(record));
        } else if (type >= 2 && type <= 4) {
            // The header is copied before it is moved, because the block rows and the empty row
            // are built from it.
            const TInputRecord header = record;
            AppendRecord(std::move(record));
            LoadBlockRows(header, reportRows);
            AppendEmptyInputRow(header);
        } else {
            record.Kind = TRecordKind::Other;
            AppendRecord(std::move(record));
        }
    }
    SortRecords();
}

// Builds the record for one template row. Rows of type 3 and 4 get no unit here; their block rows
// take it from the report row.
TInputRecord TInputTable::TemplateRecord(const templates::DescriptionRowRecord& row) const
{
    TInputRecord record;
    record.Name = std::string(row.NAME_DROW);
    record.Code = isEmpty(row.CODE_DROW) ? std::string() : std::to_string(row.CODE_DROW);
    record.FillFullResult = row.IS_FILL_FULL_RESULT == 1;
    const std::int64_t rowUnit = idOrNone(row.ID_UOM);
    if (row.TYPE_ROW != 3 && row.TYPE_ROW != 4)
        record.IdUOM = (rowUnit > 0 && FTable->priorityRow()) ? rowUnit : FTable->tableUnit();
    record.Format = std::string(row.FORMAT_UOM);
    record.IdRefList = idOrNone(row.ID_REFLST);
    record.RefListType = FTable->listType(record.IdRefList);
    record.Kind = static_cast<TRecordKind>(row.TYPE_ROW);
    record.IdDRow = row.ID_DROW;
    record.NumberDRow = isEmpty(row.NUMBER_DROW) ? 0 : row.NUMBER_DROW;
    return record;
}

void TInputTable::AppendRecord(TInputRecord record)
{
    record.Uid = ++FLastUid;
    FRecords.push_back(std::move(record));
}

// Records without a report row show "0" in every graph. Others fetch each value with the cell's
// unit. Values must already hold one slot per graph.
void TInputTable::LoadValues(TInputRecord& record)
{
    for (std::size_t i = 0; i < FGraphs.size(); ++i) {
        const int column = kFirstValueField + static_cast<int>(i);
        record.Values[i] = record.IdRow == -1 ? std::string("0")
                                              : FReport.GetValueGraphCellAsString(ComputeCellUnit(record, column),
                                                                                  FGraphs[i].IdDGP, record.IdRow);
    }
}

void TInputTable::LoadFixedRow(TInputRecord& record, const std::vector<RowsTable::Position>& reportRows)
{
    // Only the first report row of a fixed template row is used.
    if (!reportRows.empty()) record.IdRow = FReport.datasets().rows()[reportRows.front()].ID_ROWRPT;
    LoadValues(record);
}

// FSequenceOrderBlocks holds the last number given in each block, and the empty input row
// continues from it. The counter rises only when NUMBER_ROW changes from the previous row, so
// stored numbers 5, 5, 7 give record numbers 1, 1, 2.
void TInputTable::LoadBlockRows(const TInputRecord& header, const std::vector<RowsTable::Position>& reportRows)
{
    const RowsTable& rows = FReport.datasets().rows();
    std::int32_t& counter = FSequenceOrderBlocks[header.IdDRow];
    std::int32_t lastStored = kNull<std::int32_t>;
    bool first = true;
    // Marks where this block's records start, so missing-unit copies are made only for them.
    const std::size_t firstNew = FRecords.size();
    for (RowsTable::Position position : reportRows) {
        const ReportRow& row = rows[position];
        TInputRecord record = BlockRecord(header);
        if (first || row.NUMBER_ROW != lastStored) ++counter;
        record.Number = counter;
        lastStored = row.NUMBER_ROW;
        first = false;
        record.IdRow = row.ID_ROWRPT;
        if (header.Kind == TRecordKind::FreeBlock)
            record.Name = row.VALUE_FREE_ROW.value_or(std::string());
        else
            LoadReferenceRow(record, row);
        LoadValues(record);
        AppendRecord(std::move(record));
    }
    // Records for missing units are added only to reference blocks, and only when the unit column
    // is shown.
    if (header.Kind != TRecordKind::FreeBlock && UnitColumnShown()) AddMissingUnitRecords(firstNew);
}

// Free-block rows inherit the header's code and unit and drop the reference list. Other block rows
// get their reference and unit from the report row.
TInputRecord TInputTable::BlockRecord(const TInputRecord& header) const
{
    TInputRecord record;
    record.Kind = BlockRowKind(static_cast<std::int16_t>(header.Kind));
    record.IdDRow = header.IdDRow;
    record.NumberDRow = header.NumberDRow;
    record.IdRefList = header.IdRefList;
    record.RefListType = header.RefListType;
    record.FillFullResult = header.FillFullResult;
    record.Format = header.Format;
    record.Values.assign(FGraphs.size(), std::string());
    if (header.Kind == TRecordKind::FreeBlock) {
        record.Code = header.Code;
        record.IdUOM = header.IdUOM;
        record.IdRefList = -1;
    }
    return record;
}

void TInputTable::LoadReferenceRow(TInputRecord& record, const ReportRow& row)
{
    record.IdRef = idOrNone(row.ID_REF);
    record.IdUOM = idOrNone(row.ID_UOM);
    const templates::ReferenceRecord* position = FTable->position(record.IdRefList, record.IdRef);
    // A reference that is not in the list marks the record invalid, which blocks all editing of
    // it.
    record.Invalid = position == nullptr;
    if (position) record.FullResult = position->IS_FULL_RESULT == 1;
    if (position && UnitColumnShown()) {
        const auto units = FTable->allowedUnits(record.IdRefList, record.IdRef);
        const auto unit = std::find_if(units.begin(), units.end(),
                                       [&](const auto& allowed) { return allowed.IdUOM == record.IdUOM; });
        // The unit is checked only when the unit column is shown. A unit among the allowed ones
        // gives that unit's format. Otherwise the record becomes invalid with format "9.4", unless
        // the position allows no units and the row has none either.
        if (unit != units.end())
            record.Format = unit->Format;
        else if (!units.empty() || record.IdUOM != -1) {
            record.Format = "9.4";
            record.Invalid = true;
        }
    }
}

// A position shows one record per allowed unit: units the report holds no row for are
// added as copies of the position's first record.
void TInputTable::AddMissingUnitRecords(std::size_t firstNew)
{
    // The end is fixed before the loop, so copies appended here are not scanned again.
    const std::size_t end = FRecords.size();
    for (std::size_t i = firstNew; i < end; ++i) {
        // Only the first valid record of each number group is used. Equal numbers are adjacent,
        // because LoadBlockRows only ever raises the counter.
        if (FRecords[i].Invalid || (i > firstNew && FRecords[i - 1].Number == FRecords[i].Number)) continue;
        const auto units = FTable->allowedUnits(FRecords[i].IdRefList, FRecords[i].IdRef);
        for (const auto& unit : units) {
            bool present = false;
            for (std::size_t j = i; j < end && FRecords[j].Number == FRecords[i].Number; ++j)
                present = present || FRecords[j].IdUOM == unit.IdUOM;
            if (present) continue;
            // The copy keeps the source's report row id and its values in graphs that have their
            // own unit; graphs without a unit are reset to "0".
            TInputRecord copy = FRecords[i];
            copy.IdUOM = unit.IdUOM;
            copy.Format = unit.Format;
            copy.Invalid = false;
            for (std::size_t g = 0; g < FGraphs.size(); ++g)
                if (FGraphs[g].IdUOM <= 0) copy.Values[g] = "0";
            AppendRecord(std::move(copy));
        }
    }
}

void TInputTable::AppendEmptyInputRow(const TInputRecord& header)
{
    TInputRecord record = BlockRecord(header);
    // The empty row takes the next block number, after the numbers of the loaded rows.
    record.Number = ++FSequenceOrderBlocks[header.IdDRow];
    if (header.Kind == TRecordKind::FreeBlock) record.Name.clear();
    record.Values.assign(FGraphs.size(), std::string("0"));
    AppendRecord(std::move(record));
}

// Order: template row number, then block header before its rows, then record number, then unit
// name. The sort is stable, so full ties keep append order. Unit names are looked up once per
// record rather than in each comparison.
void TInputTable::SortRecords()
{
    std::vector<std::string> unitNames(FRecords.size());
    std::vector<std::size_t> order(FRecords.size());
    for (std::size_t i = 0; i < FRecords.size(); ++i) {
        order[i] = i;
        unitNames[i] = std::string(FTable->unitName(FRecords[i].IdUOM));
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto& x = FRecords[a];
        const auto& y = FRecords[b];
        if (x.NumberDRow != y.NumberDRow) return x.NumberDRow < y.NumberDRow;
        if (x.isBlockHeader() != y.isBlockHeader()) return x.isBlockHeader();
        if (x.Number != y.Number) return x.Number < y.Number;
        return unitNames[a] < unitNames[b];
    });
    std::vector<TInputRecord> sorted;
    sorted.reserve(FRecords.size());
    for (std::size_t index : order) sorted.push_back(std::move(FRecords[index]));
    FRecords = std::move(sorted);
}

}  // namespace ovidat::reports
