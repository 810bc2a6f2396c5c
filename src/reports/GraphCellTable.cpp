/*
 * Keeps the graph cells of a report as fixed-size records in one vector, with every text appended
 * to one shared buffer and a hashed index mapping each (row, graph, unit) key to the record's
 * position. append probes the index once and then builds the record, while erase unlinks the key
 * and marks the record dead, leaving its slot and texts behind as waste. SetValueGraphCell and
 * DeleteGraphCell call compactWhenWasteful before their lookup, because compaction renumbers
 * positions and resets current_. FindGraphCell sets current_, which the value getters and setters
 * then use.
 */
#include "reports/GraphCellTable.h"

#include <limits>

namespace ovidat::reports {

// append, find and erase all hash through this one function, so any change to it changes every
// lookup at once.
std::uint64_t GraphCellTable::keyHash(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom)
{
    return combineHash(combineHash(mixHash(static_cast<std::uint64_t>(idRowRpt)), idDgp), idUom);
}

void GraphCellTable::close()
{
    active_ = false;
    current_ = kNone;
}

void GraphCellTable::clear()
{
    records_.clear();
    texts_.clear();
    wastedText_ = 0;
    dead_ = 0;
    index_.clear();
    current_ = kNone;
}

void GraphCellTable::reserve(std::size_t count, std::size_t textBytes)
{
    records_.reserve(count);
    texts_.reserve(textBytes);
    index_.reserve(count);
}

std::uint32_t GraphCellTable::store(std::string_view text)
{
    // Offsets and lengths are 32-bit, so a buffer that would grow past the largest uint32_t throws
    // OutOfMemoryError before anything is appended.
    if (texts_.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) throw OutOfMemoryError();
    const auto offset = static_cast<std::uint32_t>(texts_.size());
    texts_.append(text);
    return offset;
}

// New texts are always appended and old bytes are never reused, so a caller replacing texts must
// count the old lengths as waste.
void GraphCellTable::setTexts(Record& record, std::string_view value, std::string_view numberDgp)
{
    record.valueOffset = store(value);
    record.valueLength = static_cast<std::uint32_t>(value.size());
    record.numberOffset = store(numberDgp);
    record.numberLength = static_cast<std::uint32_t>(numberDgp.size());
}

bool GraphCellTable::append(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom, std::string_view value,
                            std::string_view numberDgp)
{
    // One probe finds a record of the key or places the new one.
    const std::uint64_t hash = keyHash(idRowRpt, idDgp, idUom);
    // This is the position the new record will take. The index receives it before the record
    // exists.
    const auto position = static_cast<Position>(records_.size());
    const Position found = index_.findOrInsert(hash, position, [&](Position p) {
        const Record& r = records_[p];
        return r.rowId == idRowRpt && r.graphId == idDgp && r.unitId == idUom;
    });
    if (found != kNone) return false;
    // If storing the texts or pushing the record throws, the key is taken out of the index again.
    // Without this, the index would point at a position past the end of records_.
    try {
        Record record{idRowRpt, idDgp, idUom, 0, 0, 0, 0, true};
        setTexts(record, value, numberDgp);
        records_.push_back(record);
    } catch (...) {
        index_.erase(hash, position);
        throw;
    }
    return true;
}

GraphCellTable::Position GraphCellTable::find(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom) const
{
    return index_.find(keyHash(idRowRpt, idDgp, idUom), [&](Position p) {
        const Record& r = records_[p];
        return r.rowId == idRowRpt && r.graphId == idDgp && r.unitId == idUom;
    });
}

// The views point into texts_ and go stale on the next store. The position must be below
// positionCount(). A dead record can still be read here.
GraphCell GraphCellTable::cell(Position position) const
{
    const Record& r = records_[position];
    const std::string_view texts(texts_);
    return {r.rowId, r.graphId, r.unitId, texts.substr(r.numberOffset, r.numberLength),
            texts.substr(r.valueOffset, r.valueLength)};
}

bool GraphCellTable::FindGraphCell(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt)
{
    // A closed table finds nothing, and a miss leaves current_ at kNone.
    current_ = active_ ? find(idRowRpt, idDgp, idUom) : kNone;
    return current_ != kNone;
}

std::string GraphCellTable::GetValueGraphCellAsString(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt)
{
    if (!FindGraphCell(idUom, idDgp, idRowRpt)) return std::string(kZeroText);
    return std::string(cell(current_).VALUE_GCELL);
}

void GraphCellTable::SetValueGraphCell(std::string_view numberDgp, std::string_view value, std::int64_t idUom,
                                       std::int64_t idDgp, std::int64_t idRowRpt)
{
    if (!active_) return;
    // Compaction runs before the lookup, because it clears current_ and renumbers positions.
    compactWhenWasteful();
    // Only text exactly equal to kZeroText counts as zero. For example, "0.00" is stored as a
    // value.
    const bool zero = value == kZeroText;
    if (FindGraphCell(idUom, idDgp, idRowRpt)) {
        if (zero) {
            erase(current_);
            return;
        }
        Record& record = records_[current_];
        // The old bytes stay in the buffer and are counted as waste before the new texts are
        // appended.
        wastedText_ += record.valueLength + record.numberLength;
        setTexts(record, value, numberDgp);
        return;
    }
    if (zero) return;
    // The key was just found absent, so the new record is the last one and becomes current.
    append(idRowRpt, idDgp, idUom, value, numberDgp);
    current_ = static_cast<Position>(records_.size() - 1);
}

void GraphCellTable::DeleteGraphCell(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt)
{
    if (!active_) return;
    compactWhenWasteful();
    if (FindGraphCell(idUom, idDgp, idRowRpt)) erase(current_);
}

void GraphCellTable::erase(Position position)
{
    Record& record = records_[position];
    index_.erase(keyHash(record.rowId, record.graphId, record.unitId), position);
    // The record keeps its slot, so the positions of the other records stay valid until
    // compaction; size() subtracts dead_.
    record.alive = false;
    wastedText_ += record.valueLength + record.numberLength;
    ++dead_;
    if (current_ == position) current_ = kNone;
}

// Drops deleted records and overwritten texts once they take more room than the live ones.
void GraphCellTable::compactWhenWasteful()
{
    // For example, 1500 dead among 2800 records compacts, but 1500 among 3200 does not. The text
    // rule likewise needs over 65536 wasted bytes and over half of the buffer.
    const bool manyDead = dead_ > 1024 && dead_ * 2 > records_.size();
    const bool muchWaste = wastedText_ > 65536 && wastedText_ * 2 > texts_.size();
    if (!manyDead && !muchWaste) return;
    // The records and texts are moved out, clear() resets the index, counters and current_, and
    // the live records are re-appended in their old order. As a result, the order is kept, waste
    // and dead return to 0, and positions are renumbered.
    std::vector<Record> old;
    old.swap(records_);
    const std::string oldTexts = std::move(texts_);
    clear();
    reserve(old.size(), oldTexts.size());
    const std::string_view texts(oldTexts);
    for (const Record& r : old) {
        if (!r.alive) continue;
        append(r.rowId, r.graphId, r.unitId, texts.substr(r.valueOffset, r.valueLength),
               texts.substr(r.numberOffset, r.numberLength));
    }
}

}  // namespace ovidat::reports
