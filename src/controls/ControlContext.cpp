/*
 * Builds, once per control run, lookup tables over the template datasets and the report rows, and
 * a compact copy of the graph-cell index sorted by report row, so formulas read cells without
 * hashing on each read. The constructor hashes graph units, reference positions, and the rows per
 * template row and per table. It then calls collectCells, which copies the index's own values and
 * records each rows-table position's range in that copy. cellValue and positionValue answer from
 * the copy, tell each read to the recorder while one is set and not paused, and fall back to the
 * index where the copy cannot answer. cellChanged keeps the copy in step with values typed in
 * later and drops the affected block sums; after it, reference cells are read from the index only.
 */
#include "controls/ControlContext.h"

#include <algorithm>

#include "templates/AttributeValues.h"

namespace ovidat::controls {

namespace {

// Returned when an id has no rows, so the lookups can always hand out a reference without
// allocating.
const std::vector<reports::RowsTable::Position> kNoRows;

// Folds the hash of a value into the seed; the shifted seed terms make the result depend on the
// order of folding, so keys holding the same numbers in different fields tend to hash apart.
std::size_t mix(std::size_t seed, std::int64_t value)
{
    return seed ^ (std::hash<std::int64_t>()(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Assumes the positions the index gives are valid subscripts of `records`; only the first record
// listed for the id is returned.
template <class Record>
const Record* firstRecord(const std::vector<Record>& records, const templates::IdIndex& index, std::int64_t id)
{
    const auto i = index.first(id);
    return i == templates::IdIndex::kNone ? nullptr : &records[i];
}

}  // namespace

// Used as the key of rowsByTemplateRow_ and rowsByTable_, so report rows without a usable template
// row or table all gather under -1.
std::int64_t rowId(std::int64_t value)
{
    return reports::isNull(value) ? -1 : templates::idOrNone(value);
}

std::size_t ReadKeyHash::operator()(const ReadKey& k) const
{
    // The kind seeds the hash, so keys with equal a, b and c but a different kind tend to land
    // apart.
    return mix(mix(mix(static_cast<std::size_t>(k.kind), k.a), k.b), k.c);
}

std::size_t ControlContext::KeyHash::operator()(const BlockSumKey& k) const
{
    return mix(mix(mix(mix(0, k.row), k.graph), k.unitSource), k.mode);
}

std::size_t ControlContext::PairHash::operator()(const std::pair<std::int64_t, std::int64_t>& k) const
{
    return mix(mix(0, k.first), k.second);
}

ControlContext::ControlContext(const templates::TemplateDocument& templateDocument, const reports::RowsTable& rows,
                               reports::GraphCellIndex& index, ReferenceBranchCache& branches,
                               std::int64_t detailingPosition)
    : data_(templateDocument.datasets()),
      rows_(rows),
      index_(index),
      branches_(branches),
      detailingPosition_(templates::idOrNone(detailingPosition))
{
    branches_.useTemplate(data_);
    // emplace keeps the first record when a graph id repeats; graphUnit later answers this stored
    // unit.
    for (const auto& g : data_->descriptionGraphP) graphUnits_.emplace(g.ID_DGP, templates::idOrNone(g.ID_UOM));
    // Positions map the pair (list, id) to the record's subscript in data_->reference; a repeated
    // pair keeps its first record.
    for (std::uint32_t i = 0; i < data_->reference.size(); ++i) {
        const auto& r = data_->reference[i];
        positions_.emplace(std::pair(r.ID_REFLST, r.ID_REF), i);
    }
    // Walking the rows in index order makes every per-template-row and per-table vector list its
    // rows in that same order.
    for (reports::RowsTable::Position p : rows_.indexOrder()) {
        rowsByTemplateRow_[rowId(rows_[p].ID_DROW)].push_back(p);
        rowsByTable_[rowId(rows_[p].ID_DTABLE)].push_back(p);
    }
    // Runs last, because it needs rows_ and index_ already bound.
    collectCells();
}

// The own values of the index in one vector ordered by report row (entries of one row keep
// the index order), with each report row's range: formulas read a row's cells many times,
// and neighbouring rows then lie side by side in memory.
void ControlContext::collectCells()
{
    // Without a dictionary the copy stays empty and rowCells_ is never sized. cellValue then
    // answers 0 for every row, and positionValue with a row falls back to the index path.
    const reports::TGraphCellHashTable* dict = index_.FGraphCellDict();
    if (dict == nullptr) return;
    // A report row's cells enter the index together: sorting the runs of one report row
    // (stable, as the entries would be) is sorting far fewer and smaller items.
    struct Run {
        std::int64_t idRow;
        std::uint32_t begin;
        std::uint32_t end;
    };
    const auto& entries = dict->entries();
    std::vector<Run> runs;
    // Consecutive entries of one report row form a run. For example, entries with rows 7, 7, 3, 7
    // give the runs (7, 0..2), (3, 2..3) and (7, 3..4).
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const std::int64_t idRow = entries[i].first.IdRow;
        if (runs.empty() || runs.back().idRow != idRow) runs.push_back({idRow, i, i});
        runs.back().end = i + 1;
    }
    // The stable sort keeps the two runs of row 7 above in index order. It also leaves cells_
    // ordered by idRow, which the lower_bound searches below and in cellChanged rely on.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.idRow < b.idRow; });
    cells_.reserve(entries.size());
    std::vector<std::int64_t> referenceRows;  // the report row of each reference cell
    for (const Run& run : runs) {
        for (std::uint32_t i = run.begin; i < run.end; ++i) {
            const auto& [key, value] = entries[i];
            cells_.push_back({key.IdRow, key.IdDrow, key.IdDGP, key.IdUOM, value.SelfValue});
            // Only reference-row cells that carry a report row get a ReferenceCell. Their entry is
            // looked up with IdRow cleared to -1, and its value and full-total flag are copied,
            // not the row's own entry.
            if (!key.isReferenceRow() || key.IdRow == -1) continue;
            reports::TGraphCellRecord lookup = key;
            lookup.IdRow = -1;
            const reports::TSumChildren* found = dict->find(lookup);
            if (found == nullptr) found = &value;  // cannot happen: the key finds its own entry
            referenceCells_.push_back({key.IdDrow, key.IdDGP, key.IdRef, key.IdUOM, found, found->SelfValue,
                                       found->FullTotal, key.TypeDRow});
            // Runs are visited in increasing row order, so referenceRows is sorted and parallel to
            // referenceCells_, as equal_range below needs.
            referenceRows.push_back(key.IdRow);
        }
    }
    // Ranges are per rows-table position; positions sharing one ID_ROWRPT get the same range.
    rowCells_.resize(rows_.size());
    referenceRowCells_.resize(rows_.size());
    for (reports::RowsTable::Position p = 0; p < rows_.size(); ++p) {
        const std::int64_t id = rows_[p].ID_ROWRPT;
        // A lower_bound and a scan find the id's contiguous block; a row without cells gets an
        // empty range (lo equal to hi).
        const auto lo = std::lower_bound(cells_.begin(), cells_.end(), id,
                                         [](const CompactCell& c, std::int64_t v) { return c.idRow < v; });
        auto hi = lo;
        while (hi != cells_.end() && hi->idRow == id) ++hi;
        rowCells_[p] = {static_cast<std::uint32_t>(lo - cells_.begin()),
                        static_cast<std::uint32_t>(hi - cells_.begin())};
        const auto [from, to] = std::equal_range(referenceRows.begin(), referenceRows.end(), id);
        referenceRowCells_[p] = {static_cast<std::uint32_t>(from - referenceRows.begin()),
                                 static_cast<std::uint32_t>(to - referenceRows.begin())};
    }
}

common::Decimal ControlContext::cellValue(reports::RowsTable::Position row, std::int64_t idUom, std::int64_t idDgp,
                                          std::int64_t idDrow) const
{
    // Rows outside the copy read as 0, not from the index; with no dictionary this holds for every
    // row.
    if (row >= rowCells_.size()) return common::Decimal();
    // The read is recorded whatever the value turns out to be, zero included.
    if (recording()) noteRead({ReadKey::kRowCell, rows_[row].ID_ROWRPT, idDgp, -1});
    // rowFromIndex_ stays empty until cellChanged meets a cell the copy lacks; from then on those
    // rows read the index, which already holds the added value.
    if (!rowFromIndex_.empty() && rowFromIndex_[row])
        return index_.GetValueGraphCell(idUom, idDgp, rows_[row].ID_ROWRPT, idDrow);
    const auto [begin, end] = rowCells_[row];
    // The first match in index order wins, and a unit of -1 matches any unit.
    for (std::uint32_t i = begin; i < end; ++i) {
        const CompactCell& c = cells_[i];
        if (c.idDrow == idDrow && c.idDgp == idDgp && (idUom == -1 || c.idUom == idUom)) return c.value;
    }
    return common::Decimal();
}

const templates::DescriptionTableRecord* ControlContext::table(std::int64_t idTable) const
{
    // An id of -1 answers nullptr without touching the index.
    return idTable == -1 ? nullptr : firstRecord(data_->descriptionTable, data_->tableById, idTable);
}

const templates::DescriptionRowRecord* ControlContext::templateRow(std::int64_t idRow) const
{
    return idRow == -1 ? nullptr : firstRecord(data_->descriptionRow, data_->rowById, idRow);
}

std::int64_t ControlContext::graphUnit(std::int64_t idGraph) const
{
    const auto it = graphUnits_.find(idGraph);
    return it == graphUnits_.end() ? -1 : it->second;
}

const templates::ReferenceRecord* ControlContext::position(std::int64_t idRefLst, std::int64_t idRef) const
{
    const auto it = positions_.find(std::pair(idRefLst, idRef));
    return it == positions_.end() ? nullptr : &data_->reference[it->second];
}

const std::vector<reports::RowsTable::Position>& ControlContext::rowsOfTemplateRow(std::int64_t idRow) const
{
    const auto it = rowsByTemplateRow_.find(idRow);
    return it == rowsByTemplateRow_.end() ? kNoRows : it->second;
}

const std::vector<reports::RowsTable::Position>& ControlContext::rowsOfTable(std::int64_t idTable) const
{
    const auto it = rowsByTable_.find(idTable);
    return it == rowsByTable_.end() ? kNoRows : it->second;
}

const ControlContext::BlockSum* ControlContext::findBlockSum(const BlockSumKey& key) const
{
    const auto it = blockSums_.find(key);
    return it == blockSums_.end() ? nullptr : &it->second;
}

void ControlContext::storeBlockSum(const BlockSumKey& key, BlockSum sum)
{
    blockSums_[key] = std::move(sum);
}

common::Decimal ControlContext::positionValue(const reports::TGraphCellRecord& key, bool childrenWhenFullTotal,
                                              bool onlyWhenOwnIsZero)
{
    // The read is recorded before the lookup, so a position that has no cell still makes the
    // evaluation depend on it.
    noteRead({ReadKey::kPositionCell, key.IdDrow, key.IdRef, key.IdDGP});
    reports::TGraphCellHashTable* dict = index_.FGraphCellDict();
    // Without a dictionary the entry stays null and entryValue answers 0.
    const reports::TSumChildren* entry = dict == nullptr ? nullptr : dict->find(key);
    // A position without a cell yet may become a total of children that get values.
    if (entry == nullptr && childrenWhenFullTotal) noteRead({ReadKey::kBlock, key.IdDrow, key.IdDGP, -1});
    return entryValue(entry, key, childrenWhenFullTotal, onlyWhenOwnIsZero);
}

common::Decimal ControlContext::positionValue(const reports::TGraphCellRecord& key, bool childrenWhenFullTotal,
                                              bool onlyWhenOwnIsZero, reports::RowsTable::Position row)
{
    // After cellChanged, referenceRowCells_ is empty, so every call falls through to the index
    // path below.
    if (row < referenceRowCells_.size()) {
        const auto [begin, end] = referenceRowCells_[row];
        for (std::uint32_t i = begin; i < end; ++i) {
            const ReferenceCell& c = referenceCells_[i];
            // All five key fields must match; a mismatch means the key is not one of this row's
            // kept cells.
            if (c.idDrow != key.IdDrow || c.idDgp != key.IdDGP || c.idRef != key.IdRef || c.idUom != key.IdUOM ||
                c.type != key.TypeDRow)
                continue;
            noteRead({ReadKey::kPositionCell, key.IdDrow, key.IdRef, key.IdDGP});
            // When children are not asked for or the position is no full total, the kept own value
            // answers without touching the index.
            if (!childrenWhenFullTotal || !c.fullTotal) return c.self;
            return entryValue(c.entry, key, childrenWhenFullTotal, onlyWhenOwnIsZero);
        }
    }
    return positionValue(key, childrenWhenFullTotal, onlyWhenOwnIsZero);
}

common::Decimal ControlContext::entryValue(const reports::TSumChildren* entry, const reports::TGraphCellRecord& key,
                                           bool childrenWhenFullTotal, bool onlyWhenOwnIsZero)
{
    if (entry == nullptr) return common::Decimal();
    // Example: own value 5, FullTotal set, both flags true gives 5 from the next line without
    // reading children; own value 0 gives the children sum.
    if (!childrenWhenFullTotal || !entry->FullTotal) return entry->SelfValue;
    if (onlyWhenOwnIsZero && !entry->SelfValue.isZero()) return entry->SelfValue;
    // From here on the value depends on every cell of the block, so the block is recorded once
    // instead of its cells.
    noteRead({ReadKey::kBlock, key.IdDrow, key.IdDGP, -1});
    // The sum is computed once and kept in the entry, whoever asks first.
    if (entry->ComputedSum) return entry->ChildrenValue;
    common::Decimal sum;
    // Without a cached sum, the index computes the children sum of the key.
    index_.SumChildrenCells(key, nullptr, sum);
    return sum;
}

void ControlContext::cellChanged(std::int64_t idRowRpt, std::int64_t idDrow, std::int64_t idDgp, std::int64_t idUom,
                                 const common::Decimal& value)
{
    // Drops every block sum of this template row and graph, whatever its unit source and mode,
    // since any of them may have summed this cell.
    std::erase_if(blockSums_, [&](const auto& item) { return item.first.row == idDrow && item.first.graph == idDgp; });
    // The copy of reference cells holds values and entry addresses of the index as it was;
    // from now on the index answers (its entries may move as it grows).
    referenceCells_.clear();
    referenceRowCells_.clear();
    // The position only checks that the report row is known and lies within the copy; the update
    // below goes by id.
    const reports::RowsTable::Position row = rows_.findRow(idRowRpt);
    if (row == reports::RowsTable::kNone || row >= rowCells_.size()) return;
    // Every row sharing the id (a position split by units) holds the same cells.
    bool found = false;
    // The id's cells are contiguous in cells_, so one search and a scan update them all. The unit
    // must match exactly here, unlike cellValue, where -1 matches any unit.
    auto c = std::lower_bound(cells_.begin(), cells_.end(), idRowRpt,
                              [](const CompactCell& cell, std::int64_t v) { return cell.idRow < v; });
    for (; c != cells_.end() && c->idRow == idRowRpt; ++c) {
        if (c->idDrow == idDrow && c->idDgp == idDgp && c->idUom == idUom) {
            c->value = value;
            found = true;
        }
    }
    if (found) return;
    // A cell the copy does not hold: the rows with this id read the index from now on.
    if (rowFromIndex_.empty()) rowFromIndex_.assign(rows_.size(), false);
    // Every position with this id is switched, since they share the same cells.
    for (reports::RowsTable::Position p = 0; p < rows_.size(); ++p)
        if (rows_[p].ID_ROWRPT == idRowRpt) rowFromIndex_[p] = true;
}

}  // namespace ovidat::controls
