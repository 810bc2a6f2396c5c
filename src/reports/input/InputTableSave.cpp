// Saving the shown table into the report datasets; the modified flag; the event bus.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "reports/GraphCellIndex.h"
#include "reports/ReportData.h"
#include "reports/input/InputTable.h"
#include "reports/input/InputTableTemplate.h"
#include "templates/TemplateDocument.h"

namespace ovidat::reports {

bool HoldsNonZeroValue(std::string_view value);

// Besides setting the flag, this calls GraphCellDictUnPrepare on the report and then the
// FOnDataModified callback when one is set.
void TInputTable::SetModified()
{
    FDataModified = true;
    FReport.GraphCellDictUnPrepare();
    if (FOnDataModified) FOnDataModified();
}

void TInputTable::SetReadOnly(bool readOnly)
{
    // FGCProperties is emptied on every call, so nothing kept under the previous flag is reused.
    FReadOnly = readOnly;
    FGCProperties.clear();
}

void TInputTable::Save(bool isDirect)
{
    // The flag is cleared even when SaveCurrentTable returned without writing, for example in
    // read-only mode.
    SaveCurrentTable(isDirect);
    FDataModified = false;
}

void TInputTable::SaveCurrentTable(bool isDirect)
{
    const RowsTable& rows = FReport.datasets().rows();
    // A direct save writes even when nothing was modified. FSaved stops a nested call during a
    // save, and the catch below clears it again before rethrowing.
    if (!rows.active() || FSaved || FReadOnly || !FTable || (!isDirect && !FDataModified)) return;
    FSaved = true;
    try {
        if (isDirect) DeleteEmptyIncompleteRows();
        // These index the stored rows: fixed rows by template row, block rows by report row id and
        // unit, with a null unit keyed as -1. With try_emplace the first position wins when a key
        // is duplicated.
        std::unordered_map<std::int64_t, RowsTable::Position> fixedRows;
        std::map<std::pair<std::int64_t, std::int64_t>, RowsTable::Position> blockRows;
        for (RowsTable::Position p = 0; p < rows.size(); ++p) {
            const ReportRow& row = rows[p];
            fixedRows.try_emplace(row.ID_DROW, p);
            blockRows.try_emplace({row.ID_ROWRPT, row.ID_UOM == kNull<std::int64_t> ? -1 : row.ID_UOM}, p);
        }
        for (int i = 0; i < RecordCount(); ++i) {
            const TInputRecord& r = Record(i);
            // Only fixed rows and block rows are written, and only when the record is complete.
            if ((r.Kind != TRecordKind::FixedRow && !r.isBlockRow()) || !IsRecordComplete(i)) continue;
            RowsTable::Position found = RowsTable::kNone;
            if (r.Kind == TRecordKind::FixedRow) {
                const auto it = fixedRows.find(r.IdDRow);
                if (it != fixedRows.end()) found = it->second;
            } else if (r.Kind == TRecordKind::FreeRow && r.IdRow != -1) {
                found = rows.findRow(r.IdRow);  // a free row is its id alone, whatever unit it was stored with
            } else if (r.IdRow != -1) {
                const auto it = blockRows.find({r.IdRow, r.IdUOM});
                if (it != blockRows.end()) found = it->second;
            }
            const RowsTable::Position written = SaveRecord(i, found);
            // A newly appended row is added to both maps, so a later record with the same key
            // updates it instead of appending again. Record(i).IdRow is read after SaveRecord
            // because that call may have just assigned the id.
            if (found == RowsTable::kNone) {
                fixedRows.try_emplace(r.IdDRow, written);
                blockRows.try_emplace({Record(i).IdRow, r.IdUOM}, written);
            }
            SaveValues(i);
        }
    } catch (...) {
        FSaved = false;
        throw;
    }
    FSaved = false;
}

RowsTable::Position TInputTable::SaveRecord(int record, RowsTable::Position found)
{
    RowsTable& rows = FReport.datasets().rows();
    TInputRecord& r = FRecords[static_cast<std::size_t>(record)];
    // An existing row is copied and updated, so fields not set here keep their stored values.
    ReportRow row = found == RowsTable::kNone ? ReportRow() : rows[found];
    // The id comes from the record, else from the stored row found for it (a fixed row found by
    // its template row), else from FNewRowId.
    if (r.IdRow == -1 && found != RowsTable::kNone) r.IdRow = row.ID_ROWRPT;
    if (r.IdRow == -1) r.IdRow = FNewRowId();
    const templates::DescriptionRowRecord* templateRow = FTable->row(r.IdDRow);
    row.ID_ROWRPT = r.IdRow;
    row.ID_DROW = r.IdDRow;
    row.CODE_DROW =
        templateRow && !templates::isEmpty(templateRow->CODE_DROW) ? templateRow->CODE_DROW : kNull<std::int32_t>;
    row.ID_UOM = r.IdUOM;
    row.NAME_UOM = std::string(FTable->unitName(r.IdUOM));
    row.FORMAT_UOM = r.Format;
    row.ID_DTABLE = FIdDTable;
    // TYPE_ROW is 1 for fixed rows, 2 for free rows and 3 for reference rows. A Number of 0 keeps
    // the stored NUMBER_ROW.
    row.TYPE_ROW = 1;
    if (r.Number != 0) row.NUMBER_ROW = r.Number;
    if (r.Kind == TRecordKind::FreeRow) {
        row.TYPE_ROW = 2;
        row.VALUE_FREE_ROW = r.Name;
    } else if (r.isReferenceRow()) {
        row.TYPE_ROW = 3;
        row.ID_REFLST = r.IdRefList;
        row.ID_REF = r.IdRef;
    }
    if (found == RowsTable::kNone) return rows.append(std::move(row));
    rows.update(found, std::move(row));
    return found;
}

void TInputTable::SaveValues(int record)
{
    const TInputRecord& r = Record(record);
    for (std::size_t g = 0; g < FGraphs.size(); ++g) {
        const std::string& value = r.Values[g];
        if (!value.empty() && !common::Decimal::parse(value)) continue;  // "Ошибка числа" keeps the stored value
        // Graph g is shown in column kFirstValueField + g. Empty and zero values both pass
        // HoldsNonZeroValue as false and are stored as ZeroBCDAsString().
        const int column = kFirstValueField + static_cast<int>(g);
        FReport.SetValueGraphCell(FColumns[static_cast<std::size_t>(column)].Caption,
                                  HoldsNonZeroValue(value) ? value : ZeroBCDAsString(), ComputeCellUnit(r, column),
                                  FGraphs[g].IdDGP, r.IdRow);
    }
}

bool TInputTable::ExistInvalidRecord() const
{
    // The lookups are built for table id -1, because only the lookups over the whole template are
    // used here.
    const auto data = FTemplate.datasets();
    const TInputTableTemplate lookups(*data, -1);
    std::unordered_map<std::int64_t, bool> unitsFromRows;  // by table: priority rows and graphs without a unit
    const RowsTable& rows = FReport.datasets().rows();
    for (RowsTable::Position p = 0; p < rows.size(); ++p) {
        const ReportRow& row = rows[p];
        // Every report row of type 3 or 4 in every table is checked. The list and the table are
        // taken from the template row when it still exists, and UnitsFromRows is computed once per
        // table.
        if (row.TYPE_ROW != 3 && row.TYPE_ROW != 4) continue;
        std::int64_t idTable = row.ID_DTABLE;
        std::int64_t idList = row.ID_REFLST;
        const std::uint32_t templateRow = data->rowById.first(row.ID_DROW);
        if (templateRow != templates::IdIndex::kNone) {
            idList = idOrNone(data->descriptionRow[templateRow].ID_REFLST);
            if (idTable == kNull<std::int64_t>) idTable = data->descriptionRow[templateRow].ID_DTABLE;
        }
        auto known = unitsFromRows.find(idTable);
        if (known == unitsFromRows.end()) known = unitsFromRows.emplace(idTable, UnitsFromRows(*data, idTable)).first;
        if (RowInvalid(lookups, known->second, idList, row)) return true;
    }
    return false;
}

// True when the table takes units from its rows (IS_PRIORITY_ROW 1) and has leaf graphs
// without a unit of their own: then a position's rows must carry one of its units.
bool TInputTable::UnitsFromRows(const templates::TemplateDatasets& data, std::int64_t idTable)
{
    const std::uint32_t found = data.tableById.first(idTable);
    if (found == templates::IdIndex::kNone || data.descriptionTable[found].IS_PRIORITY_ROW != 1) return false;
    return std::any_of(data.descriptionGraphP.begin(), data.descriptionGraphP.end(), [&](const auto& g) {
        return g.ID_DTABLE == idTable && g.ISLEAF == 1 && idOrNone(g.ID_UOM) <= 0;
    });
}

bool TInputTable::RowInvalid(const TInputTableTemplate& lookups, bool unitsFromRows, std::int64_t idList,
                             const ReportRow& row)
{
    const std::int64_t idRef = row.ID_REF == kNull<std::int64_t> ? -1 : row.ID_REF;
    // A row is invalid when its position is missing from the list. When the table takes its units
    // from rows, it is also invalid if it has a unit although the position allows none, or a unit
    // that is not among those the position allows.
    if (!lookups.position(idList, idRef)) return true;
    if (!unitsFromRows) return false;
    const auto units = lookups.allowedUnits(idList, idRef);
    const std::int64_t unit = row.ID_UOM == kNull<std::int64_t> ? -1 : row.ID_UOM;
    if (units.empty()) return unit != -1;
    return std::none_of(units.begin(), units.end(), [&](const auto& u) { return u.IdUOM == unit; });
}

void TInputTable::Subscribe(platform::TEventSubscriber& events)
{
    // Unsubscribing first means a second call moves the handlers to the new subscriber instead of
    // registering them twice.
    Unsubscribe();
    FEvents = &events;
    events.RegisterEventHandler(platform::kEventSaveTable, this);
    events.RegisterEventHandler(platform::kEventShowTable, this);
}

void TInputTable::Unsubscribe()
{
    if (!FEvents) return;
    FEvents->UnRegisterEventHandler(platform::kEventSaveTable, this);
    FEvents->UnRegisterEventHandler(platform::kEventShowTable, this);
    FEvents = nullptr;
}

void TInputTable::HandleUserEvent(int eventId, const platform::TUserEvent& event, bool& /*finished*/)
{
    // Events this table sent itself are ignored, so its own broadcast does not make it save or
    // rebuild again.
    if (event.Sender == this) return;
    if (eventId == platform::kEventSaveTable && !FReadOnly) {
        SaveCurrentTable(true);
    } else if (eventId == platform::kEventShowTable) {
        // The id comes as low and high halves; a sender may also pass it whole.
        if (event.SecondParam == 0) {
            BuildTable(event.FirstParam);
            return;
        }
        // Each half is cut to 32 bits, so the sign of FirstParam does not spread into the high
        // half. Example: FirstParam -1 and SecondParam 1 give 4294967296 | 4294967295 =
        // 8589934591.
        const auto low = static_cast<std::uint64_t>(static_cast<std::uint32_t>(event.FirstParam));
        const auto high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(event.SecondParam)) << 32;
        BuildTable(static_cast<std::int64_t>(high | low));
    }
}

std::string TInputTable::LayoutFileName() const
{
    // Example: table 42 gives "tbl42.ini".
    return "tbl" + std::to_string(FIdDTable) + ".ini";
}

}  // namespace ovidat::reports
