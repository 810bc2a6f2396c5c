// Deleting block rows with their report rows and cells, and renumbering the block.
#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/UserInteraction.h"
#include "reports/ReportData.h"
#include "reports/input/InputTable.h"

namespace ovidat::reports {

// A deletion is allowed only when the table is not read-only, the index lies inside the records
// and the record is a block row; any other kind of record is refused.
bool TInputTable::CanDeleteRow(int record) const
{
    return !FReadOnly && record >= 0 && record < RecordCount() && Record(record).isBlockRow();
}

bool TInputTable::DeleteRowFromTable(int record, bool confirm)
{
    // -1 means "the focused record", taken from the row part of FFocused.
    if (record == -1) record = FFocused.first;
    if (!CanDeleteRow(record)) return false;
    // If the user declines, nothing changes and false is returned, the same as for a refused
    // record.
    if (confirm && !platform::confirm(FUi, kDeleteRowQuestion)) return false;
    DeleteRecordGroup(record);
    SetModified();
    return true;
}

// The records deleted with a block row: a free row alone, a reference row with its whole
// position group, an invalid record with the invalid records of its number and unit.
std::vector<int> TInputTable::DeletionGroup(int record) const
{
    const TInputRecord& r = Record(record);
    std::vector<int> group;
    // A record that is not a reference row, such as a free row, goes alone.
    if (!r.isReferenceRow()) return {record};
    // The scan walks the whole table, so the indexes come out ascending and include `record`
    // itself, which always meets its own conditions.
    for (int i = 0; i < RecordCount(); ++i) {
        const TInputRecord& other = Record(i);
        if (other.IdDRow != r.IdDRow || other.Number != r.Number || !other.isBlockRow()) continue;
        if (r.Invalid && (!other.Invalid || other.IdUOM != r.IdUOM)) continue;
        group.push_back(i);
    }
    return group;
}

void TInputTable::DeleteRecordGroup(int record)
{
    // Number and block are read before the removal, because RemoveRecords resorts the table and
    // `record` no longer points at the same row afterwards.
    const std::int32_t number = Record(record).Number;
    const std::int64_t block = Record(record).IdDRow;
    RemoveRecords(DeletionGroup(record), true);
    const bool numberLeft = std::any_of(FRecords.begin(), FRecords.end(), [&](const TInputRecord& r) {
        return r.IdDRow == block && r.isBlockRow() && r.Number == number;
    });
    // The gap is closed only when no block row with that number remains; rows numbered 0 are never
    // renumbered. Example: rows 1..4, deleting 2 leaves 1,3,4, which become 1,2,3, and the counter
    // goes from 4 to 3.
    if (!numberLeft && number > 0) CloseGap(block, number);
    std::uint64_t focus = 0;
    if (BlockRowsComplete(block)) {
        EnsureEmptyInputRow(block);
        focus = FRecords.empty() ? 0 : LastRecordOfBlock(block);
    } else {
        // Focus goes to the row that now holds the deleted number, clamped to the counter.
        // Example: deleting row 4 of 4 leaves a counter of 3, so row 3 is focused.
        const std::int32_t target = std::min(number, BlockCounter(block));
        for (const auto& r : FRecords)
            if (r.IdDRow == block && r.isBlockRow() && r.Number == target) {
                focus = r.Uid;
                break;
            }
    }
    // A uid of 0 means no row was found, and the focus is left where RemoveRecords clamped it.
    if (focus != 0) RestoreFocus(focus);
}

std::uint64_t TInputTable::LastRecordOfBlock(std::int64_t block) const
{
    // Each match overwrites the uid, so the last block row in sorted order wins; 0 when the block
    // has no block rows.
    std::uint64_t uid = 0;
    for (const auto& r : FRecords)
        if (r.IdDRow == block && r.isBlockRow()) uid = r.Uid;
    return uid;
}

void TInputTable::CloseGap(std::int64_t block, std::int32_t number)
{
    for (auto& r : FRecords)
        if (r.IdDRow == block && r.isBlockRow() && r.Number > number) --r.Number;
    // operator[] creates a zero counter for an unknown block, and the guard keeps the counter from
    // going below 0.
    std::int32_t& counter = FSequenceOrderBlocks[block];
    if (counter > 0) --counter;
    // The numbers changed, so the records are resorted.
    StructureChanged();
}

void TInputTable::RemoveRecords(const std::vector<int>& indexes, bool withReportRows)
{
    if (indexes.empty()) return;
    // Indexes refer to the order before removal and are all applied in one pass; duplicates are
    // harmless because they collapse in the set.
    const std::unordered_set<int> doomed(indexes.begin(), indexes.end());
    std::vector<TInputRecord> removed;
    std::vector<TInputRecord> kept;
    kept.reserve(FRecords.size());
    for (int i = 0; i < RecordCount(); ++i)
        (doomed.contains(i) ? removed : kept).push_back(std::move(FRecords[static_cast<std::size_t>(i)]));
    FRecords = std::move(kept);
    // The focused index is clamped to the new last record; it becomes -1 when the table is empty.
    if (FFocused.first >= RecordCount()) FFocused.first = RecordCount() - 1;
    StructureChanged();
    if (!withReportRows) return;
    // A report row goes with its last record; a unit row with the last record of its unit.
    std::unordered_set<std::int64_t> whole;
    std::set<std::pair<std::int64_t, std::int64_t>> units;
    for (const auto& r : removed) {
        // Records without a report row (IdRow -1) leave nothing in the report.
        if (r.IdRow == -1) continue;
        const bool rowLeft =
            std::any_of(FRecords.begin(), FRecords.end(), [&](const auto& x) { return x.IdRow == r.IdRow; });
        const bool unitLeft = std::any_of(FRecords.begin(), FRecords.end(),
                                          [&](const auto& x) { return x.IdRow == r.IdRow && x.IdUOM == r.IdUOM; });
        if (!rowLeft)
            whole.insert(r.IdRow);
        else if (!unitLeft && r.isReferenceRow())
            units.insert({r.IdRow, r.IdUOM});
    }
    RemoveReportRows(whole, units);
}

void TInputTable::RemoveReportRows(const std::unordered_set<std::int64_t>& idRows,
                                   const std::set<std::pair<std::int64_t, std::int64_t>>& unitRows)
{
    if (idRows.empty() && unitRows.empty()) return;
    RowsTable& rows = FReport.datasets().rows();
    const auto matches = [&](std::int64_t idRow, std::int64_t unit) {
        return idRows.contains(idRow) || unitRows.contains({idRow, unit});
    };
    // Positions are walked from the end, so remove(p) never shifts a position still to be visited.
    for (RowsTable::Position p = static_cast<RowsTable::Position>(rows.size()); p-- > 0;)
        if (matches(rows[p].ID_ROWRPT, rows[p].ID_UOM == kNull<std::int64_t> ? -1 : rows[p].ID_UOM)) rows.remove(p);
    std::vector<GraphCell> doomed;
    // Matching cells are collected first and deleted after the walk, so the cell set does not
    // change while forEach runs.
    FReport.datasets().cells().forEach([&](const GraphCell& cell) {
        if (matches(cell.ID_ROWRPT, cell.ID_UOM)) doomed.push_back(cell);
    });
    for (const auto& cell : doomed) FReport.DeleteGraphCell(cell.ID_UOM, cell.ID_DGP, cell.ID_ROWRPT);
}

void TInputTable::DeleteInvalidRecords()
{
    if (FReadOnly) return;
    // Each pass searches again from the start, because every deletion resorts and renumbers the
    // indexes.
    for (;;) {
        const auto found = std::find_if(FRecords.begin(), FRecords.end(), [](const auto& r) { return r.Invalid; });
        if (found == FRecords.end()) break;
        DeleteRecordGroup(static_cast<int>(found - FRecords.begin()));
    }
    // The table is marked modified even when no invalid record was found.
    SetModified();
}

// Block rows that were started but hold nothing go before a direct save.
void TInputTable::DeleteEmptyIncompleteRows()
{
    for (;;) {
        int found = -1;
        // The search restarts after each deletion; the block's own trailing empty row, which
        // DeleteRecordGroup may add again, is always skipped.
        for (int i = 0; i < RecordCount() && found < 0; ++i)
            if (Record(i).isBlockRow() && !Record(i).Invalid && !IsRecordComplete(i) && IsRecordEmpty(i) &&
                !IsLastEmptyInputRow(i))
                found = i;
        if (found < 0) return;
        DeleteRecordGroup(found);
    }
}

// The block's own empty input row: the last row of the block, incomplete and empty.
bool TInputTable::IsLastEmptyInputRow(int record) const
{
    const TInputRecord& r = Record(record);
    // Emptiness and completeness are not checked here; the caller tests them.
    return r.Uid == LastRecordOfBlock(r.IdDRow) && r.Number == BlockCounter(r.IdDRow);
}

}  // namespace ovidat::reports
