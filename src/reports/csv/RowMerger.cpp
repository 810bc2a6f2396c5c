/*
 * Implements RowMerger's lookups. Fixed rows sit in a map keyed by template row, free-block rows
 * in a per-template-row map from exact text to identifier, and reference-block rows in two
 * FlatIndex tables over flat vectors of PositionRow. New report rows are appended through append,
 * which takes the next identifier from the caller's counter; sibling rows of a position split by
 * units reuse the position's identifier instead. lastNumber_ counts the numbers handed out per
 * template row to free and reference rows.
 */
#include "reports/csv/RowMerger.h"

#include <functional>

#include "common/Errors.h"

namespace ovidat::reports {

// Equal hashes of different keys are told apart by the predicate in find, which compares all three
// fields.
std::uint64_t RowMerger::hashOf(std::int64_t idDrow, std::int64_t idRef, std::int64_t idUom)
{
    return combineHash(combineHash(mixHash(static_cast<std::uint64_t>(idDrow)), idRef), idUom);
}

const RowMerger::PositionRow* RowMerger::find(const FlatIndex& index, const std::vector<PositionRow>& entries,
                                              std::int64_t idDrow, std::int64_t idRef, std::int64_t idUom)
{
    const std::uint32_t at = index.find(hashOf(idDrow, idRef, idUom), [&](std::uint32_t record) {
        const PositionRow& entry = entries[record];
        return entry.idDrow == idDrow && entry.idRef == idRef && entry.idUom == idUom;
    });
    return at == FlatIndex::kNone ? nullptr : &entries[at];
}

void RowMerger::add(FlatIndex& index, std::vector<PositionRow>& entries, const PositionRow& entry)
{
    // Record indices must stay below kNone, since find uses that value to mean absent.
    if (entries.size() >= FlatIndex::kNone) throw Error("Слишком много строк в отчёте");
    index.insert(hashOf(entry.idDrow, entry.idRef, entry.idUom), static_cast<std::uint32_t>(entries.size()));
    entries.push_back(entry);
}

void RowMerger::clear()
{
    fixedRows_.clear();
    freeRows_.clear();
    unitIndex_.clear();
    unitRows_.clear();
    positionIndex_.clear();
    positionRows_.clear();
    lastNumber_.clear();
}

std::int64_t RowMerger::append(const TRowReport& row, std::int32_t number, std::vector<TRowReport>& rows,
                               std::int64_t& nextId)
{
    rows.push_back(row);
    // Post-increment: the row takes the current counter value. Example: with nextId at
    // kImportedRowIdBase + 1, the row gets that value and the counter moves one up.
    rows.back().fId_rowrpt = nextId++;
    rows.back().fNumber_row = number;
    return rows.back().fId_rowrpt;
}

std::int64_t RowMerger::mergeFree(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId)
{
    // operator[] creates the text map of a template row on first use. Example: texts "A", "B", "A"
    // give numbers 1 and 2, and the third line returns the first row's identifier.
    auto& texts = freeRows_[row.fId_drow];
    if (const auto found = texts.find(row.fvalue_free_row); found != texts.end()) return found->second;
    const std::int64_t id = append(row, ++lastNumber_[row.fId_drow], rows, nextId);
    texts.emplace(row.fvalue_free_row, id);
    return id;
}

std::int64_t RowMerger::mergeReference(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId)
{
    // A (row, position, unit) seen before returns its row and records the row's index for
    // ReferenceLineCache.
    if (const PositionRow* found = find(unitIndex_, unitRows_, row.fId_drow, row.fId_ref, row.fId_uom)) {
        lastReferenceRow_ = found->rowIndex;
        return found->id;
    }
    // Checked before the row index is narrowed to 32 bits.
    if (rows.size() >= FlatIndex::kNone) throw Error("Слишком много строк в отчёте");
    const auto rowIndex = static_cast<std::uint32_t>(rows.size());
    std::int64_t id = 0;
    std::int32_t number = 0;
    if (const PositionRow* position = find(positionIndex_, positionRows_, row.fId_drow, row.fId_ref, 0)) {
        // Another unit of a position already in the report: a sibling row.
        id = position->id;
        number = position->number;
        // A sibling takes nothing from nextId, so several entries of rows share one identifier and
        // one number.
        rows.push_back(row);
        rows.back().fId_rowrpt = id;
        rows.back().fNumber_row = number;
    } else {
        number = ++lastNumber_[row.fId_drow];
        id = append(row, number, rows, nextId);
        add(positionIndex_, positionRows_, PositionRow{row.fId_drow, row.fId_ref, 0, id, number, rowIndex});
    }
    // Every new reference row, first or sibling, gets a unit entry, so the next line with the same
    // unit returns at the first lookup.
    add(unitIndex_, unitRows_, PositionRow{row.fId_drow, row.fId_ref, row.fId_uom, id, number, rowIndex});
    lastReferenceRow_ = rowIndex;
    return id;
}

std::int64_t RowMerger::merge(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId)
{
    if (row.IsFixedRow()) {
        if (const auto found = fixedRows_.find(row.fId_drow); found != fixedRows_.end()) return found->second;
        // A fixed row keeps the number from its template row instead of a counted one.
        const std::int64_t id = append(row, row.fNumber_row, rows, nextId);
        fixedRows_.emplace(row.fId_drow, id);
        return id;
    }
    if (row.IsFreeBlockRow()) return mergeFree(row, rows, nextId);
    if (row.IsReferenceRow()) return mergeReference(row, rows, nextId);
    // Rows of any other kind are always appended with a new identifier.
    return append(row, row.fNumber_row, rows, nextId);
}

}  // namespace ovidat::reports
