/*
 * Stores report rows in insertion order and builds lookup structures for them lazily: every change
 * to the records calls invalidate, and each query runs buildIndexes before answering. The indexes
 * are a display order sorted by CODE_DROW, NUMBER_ROW and a case-folded unit name, plus hash
 * tables that map to a position from ID_DROW with ID_REF, from ID_DROW alone and from ID_ROWRPT.
 * Positions are indexes into records_, so remove and clear change what a position refers to.
 */
#include "reports/RowsTable.h"

#include <algorithm>
#include <numeric>

namespace ovidat::reports {
namespace {

// Next code point of UTF-8 text; invalid bytes come back one by one.
char32_t nextCodePoint(std::string_view text, std::size_t& at)
{
    // The sequence length comes from the lead byte's high bits. A bad lead, a sequence cut off by
    // the end or a bad continuation byte yields the lead byte itself and advances one byte. For
    // example, D0 AF decodes as (0xD0 & 0x1F) << 6 | 0x2F = 0x42F, which is "Я".
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return lead;
    }
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return value;
}

char32_t foldCase(char32_t c)
{
    // Folding covers ASCII, the basic Cyrillic capitals and Ѐ..Џ, so "Ё" (0x401) folds to "ё"
    // (0x451); all other characters compare as they are.
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;  // А..Я
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ѐ..Џ, Ё among them
    return c;
}

template <class T>
int compareValues(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

std::uint64_t rowAndPositionHash(std::int64_t idDrow, std::int64_t idRef)
{
    return combineHash(mixHash(static_cast<std::uint64_t>(idDrow)), idRef);
}

std::uint64_t idHash(std::int64_t id)
{
    return mixHash(static_cast<std::uint64_t>(id));
}

}  // namespace

// Compares folded code points. When one name runs out first, the counts of remaining bytes decide,
// so "abc" sorts before "ABCd" and "Abc" equals "abc".
int RowsTable::compareNames(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = foldCase(nextCodePoint(a, i));
        const char32_t cb = foldCase(nextCodePoint(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return compareValues(a.size() - i, b.size() - j);
}

void RowsTable::close()
{
    active_ = false;
}

void RowsTable::clear()
{
    records_.clear();
    invalidate();
}

RowsTable::Position RowsTable::append(ReportRow row)
{
    records_.push_back(std::move(row));
    invalidate();
    // The new record's position is its index, which is the last one.
    return static_cast<Position>(records_.size() - 1);
}

void RowsTable::update(Position position, ReportRow row)
{
    ReportRow& record = records_.at(position);
    if (record == row) return;  // a save that changes nothing keeps positions and indexes
    record = std::move(row);
    invalidate();
}

void RowsTable::remove(Position position)
{
    // Erasing shifts every later record down by one, so a position held past this one now names
    // the next record.
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(position));
    invalidate();
}

std::span<const RowsTable::Position> RowsTable::indexOrder() const
{
    buildIndexes();
    return order_;
}

RowsTable::Position RowsTable::locate(std::int64_t idDrow, std::int64_t idRef) const
{
    buildIndexes();
    // A hash hit is confirmed by comparing the fields themselves, so colliding hashes cannot
    // return the wrong row; a miss gives kNone.
    return byRowAndPosition_.find(rowAndPositionHash(idDrow, idRef), [&](Position p) {
        return records_[p].ID_DROW == idDrow && records_[p].ID_REF == idRef;
    });
}

bool RowsTable::hasTemplateRow(std::int64_t idDrow) const
{
    buildIndexes();
    return byTemplateRow_.find(idHash(idDrow), [&](Position p) { return records_[p].ID_DROW == idDrow; }) != kNone;
}

RowsTable::Position RowsTable::findRow(std::int64_t idRowRpt) const
{
    buildIndexes();
    return byRowId_.find(idHash(idRowRpt), [&](Position p) { return records_[p].ID_ROWRPT == idRowRpt; });
}

void RowsTable::buildIndexes() const
{
    // Rebuilds only when the indexes are not marked as built. The members it fills are written
    // from const queries.
    if (indexed_) return;
    order_.resize(records_.size());
    std::iota(order_.begin(), order_.end(), Position{0});
    // stable_sort keeps records with equal keys in insertion order.
    std::stable_sort(order_.begin(), order_.end(), [this](Position x, Position y) {
        const ReportRow& a = records_[x];
        const ReportRow& b = records_[y];
        if (int c = compareValues(a.CODE_DROW, b.CODE_DROW)) return c < 0;
        if (int c = compareValues(a.NUMBER_ROW, b.NUMBER_ROW)) return c < 0;
        return compareNames(a.NAME_UOM, b.NAME_UOM) < 0;
    });
    byRowAndPosition_.clear();
    byRowId_.clear();
    byTemplateRow_.clear();
    byRowAndPosition_.reserve(records_.size());
    byRowId_.reserve(records_.size());
    byTemplateRow_.reserve(records_.size());
    // This loop runs in sorted order and inserts only unseen keys. For duplicate ID_DROW and
    // ID_REF, locate therefore returns the record that sorts first, and hasTemplateRow keys on the
    // first record per ID_DROW.
    for (Position p : order_) {
        const ReportRow& row = records_[p];
        const auto hash = rowAndPositionHash(row.ID_DROW, row.ID_REF);
        const auto same = [&](Position q) {
            return records_[q].ID_DROW == row.ID_DROW && records_[q].ID_REF == row.ID_REF;
        };
        if (byRowAndPosition_.find(hash, same) == kNone) byRowAndPosition_.insert(hash, p);
        const auto sameTemplateRow = [&](Position q) { return records_[q].ID_DROW == row.ID_DROW; };
        if (byTemplateRow_.find(idHash(row.ID_DROW), sameTemplateRow) == kNone)
            byTemplateRow_.insert(idHash(row.ID_DROW), p);
    }
    // This table follows storage order instead, so a duplicated ID_ROWRPT resolves to the earliest
    // appended record.
    for (Position p = 0; p < records_.size(); ++p) {
        const std::int64_t id = records_[p].ID_ROWRPT;
        if (byRowId_.find(idHash(id), [&](Position q) { return records_[q].ID_ROWRPT == id; }) == kNone)
            byRowId_.insert(idHash(id), p);
    }
    indexed_ = true;
}

}  // namespace ovidat::reports
