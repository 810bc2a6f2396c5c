/*
 * Implements the graph-cell index. Entries sit in one vector in the order they were added, and a
 * FlatIndex maps each key's hash to its entry number. A second FlatIndex groups entries by
 * template row, report row and graph. It is built lazily when findFirst is called after entries
 * were added, and it chains each group through nextOfRow_ in the order added.
 */
#include "reports/GraphCellHashTable.h"

#include <algorithm>

#include "reports/ReportFields.h"

namespace ovidat::reports {
namespace {

// Hash of the (template row, report row, graph) triple that byRow_ is keyed by; unit and position
// are left out so that findFirst filters the unit itself.
std::uint64_t rowHash(std::int64_t idDrow, std::int64_t idRow, std::int64_t idDgp)
{
    return combineHash(combineHash(mixHash(static_cast<std::uint64_t>(idDrow)), idRow), idDgp);
}

}  // namespace

bool sameGraphCell(const TGraphCellRecord& a, const TGraphCellRecord& b)
{
    const bool common = a.IdDrow == b.IdDrow && a.IdDGP == b.IdDGP && a.IdRef == b.IdRef && a.IdUOM == b.IdUOM;
    // IdRow is ignored only when both keys share a type that is 3 or 5, which lets an ancestor key
    // with IdRow -1 match a real row of that position.
    if (a.TypeDRow == b.TypeDRow && a.isReferenceRow()) return common;
    return common && a.IdRow == b.IdRow;
}

std::uint64_t graphCellHash(const TGraphCellRecord& key)
{
    std::uint64_t hash = mixHash(static_cast<std::uint64_t>(key.IdDrow));
    // Left out for types 3 and 5 so that keys that sameGraphCell calls equal get the same hash.
    if (!key.isReferenceRow()) hash = combineHash(hash, key.IdRow);
    return combineHash(combineHash(combineHash(hash, key.IdDGP), key.IdRef), key.IdUOM);
}

std::string TSumChildren::NumberGraphText() const
{
    return NumberGraph < 0 ? std::string() : integerText(NumberGraph);
}

void TGraphCellHashTable::reserve(std::size_t count)
{
    entries_.reserve(count);
    index_.reserve(count);
}

std::uint32_t TGraphCellHashTable::position(const TGraphCellRecord& key) const
{
    return index_.find(graphCellHash(key), [&](std::uint32_t p) { return sameGraphCell(entries_[p].first, key); });
}

TSumChildren* TGraphCellHashTable::find(const TGraphCellRecord& key)
{
    const std::uint32_t p = position(key);
    return p == FlatIndex::kNone ? nullptr : &entries_[p].second;
}

const TSumChildren* TGraphCellHashTable::find(const TGraphCellRecord& key) const
{
    const std::uint32_t p = position(key);
    return p == FlatIndex::kNone ? nullptr : &entries_[p].second;
}

void TGraphCellHashTable::AddOrSetValue(const TGraphCellRecord& key, TSumChildren value)
{
    // kNone marks an empty slot in FlatIndex, so the entry count must stay below it.
    if (entries_.size() >= FlatIndex::kNone) throw OutOfMemoryError();
    // Room first, so that nothing can fail between the index taking the new number and the
    // entry landing under it.
    if (entries_.size() == entries_.capacity()) entries_.reserve(std::max<std::size_t>(16, entries_.capacity() * 2));
    const auto next = static_cast<std::uint32_t>(entries_.size());
    const std::uint32_t p = index_.findOrInsert(graphCellHash(key), next, [&](std::uint32_t q) {
        return sameGraphCell(entries_[q].first, key);
    });
    // Key present: only the value is replaced; the stored key and its place in the order stay.
    if (p != FlatIndex::kNone) {
        entries_[p].second = std::move(value);
        return;
    }
    entries_.emplace_back(key, std::move(value));
}

void TGraphCellHashTable::buildRowIndex() const
{
    // Rebuilt only when entries were added since; AddOrSetValue never changes a stored key, so
    // replaced values leave the row index valid.
    if (rowIndexed_ == entries_.size()) return;
    byRow_.clear();
    byRow_.reserve(entries_.size());
    nextOfRow_.assign(entries_.size(), FlatIndex::kNone);
    // Walks backwards so that each triple ends with its earliest entry as head: entries 2, 5 and 9
    // of one triple give head 2, nextOfRow_[2] = 5 and nextOfRow_[5] = 9.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        const TGraphCellRecord& k = entries_[i].first;
        const auto hash = rowHash(k.IdDrow, k.IdRow, k.IdDGP);
        const auto same = [&](std::uint32_t q) {
            const TGraphCellRecord& o = entries_[q].first;
            return o.IdDrow == k.IdDrow && o.IdRow == k.IdRow && o.IdDGP == k.IdDGP;
        };
        const std::uint32_t head = byRow_.find(hash, same);
        if (head != FlatIndex::kNone) {
            byRow_.erase(hash, head);
            nextOfRow_[i] = head;
        }
        byRow_.insert(hash, static_cast<std::uint32_t>(i));
    }
    rowIndexed_ = entries_.size();
}

const TSumChildren* TGraphCellHashTable::findFirst(std::int64_t idDrow, std::int64_t idRow, std::int64_t idDgp,
                                                   std::int64_t idUom) const
{
    buildRowIndex();
    std::uint32_t p = byRow_.find(rowHash(idDrow, idRow, idDgp), [&](std::uint32_t q) {
        const TGraphCellRecord& o = entries_[q].first;
        return o.IdDrow == idDrow && o.IdRow == idRow && o.IdDGP == idDgp;
    });
    // Follows the chain in added order; an idUom of -1 accepts the first entry whatever its unit.
    for (; p != FlatIndex::kNone; p = nextOfRow_[p])
        if (idUom == -1 || entries_[p].first.IdUOM == idUom) return &entries_[p].second;
    return nullptr;
}

}  // namespace ovidat::reports
