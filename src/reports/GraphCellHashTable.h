#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Decimal.h"
#include "reports/FlatIndex.h"

namespace ovidat::reports {

// Key of the graph-cell index.
struct TGraphCellRecord {
    std::int64_t IdDrow = -1;   // template row
    std::int64_t IdRow = -1;    // report row; -1 for an added ancestor cell
    std::int64_t IdDGP = -1;    // graph
    std::int64_t IdRef = -1;    // reference position of the row (-1 for fixed and free rows)
    std::int64_t IdUOM = -1;    // unit of the cell (-1 when none)
    std::uint8_t TypeDRow = 0;  // report row type

    bool isReferenceRow() const { return TypeDRow == 3 || TypeDRow == 5; }
};

// Key equality of the index: two keys of one reference-block row type (3 or 5) are equal
// when row, graph, position and unit are, whatever their report rows; other keys also
// compare the report row (the row type is not compared).
bool sameGraphCell(const TGraphCellRecord& a, const TGraphCellRecord& b);
// A hash that agrees with sameGraphCell (the report row is left out for types 3 and 5).
std::uint64_t graphCellHash(const TGraphCellRecord& key);

// A text of an index value that few values get (the joined children of a sum): held
// behind one pointer, so that the many values without one cost 8 bytes, not a string's 32.
class IndexText {
public:
    IndexText() = default;
    IndexText(const IndexText& other) : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
    IndexText(IndexText&&) noexcept = default;
    IndexText& operator=(const IndexText& other)
    {
        if (this != &other) text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
        return *this;
    }
    IndexText& operator=(IndexText&&) noexcept = default;
    ~IndexText() = default;

    bool empty() const { return !text_ || text_->empty(); }
    void clear() { text_.reset(); }
    IndexText& operator+=(std::string_view more)
    {
        if (!text_) text_ = std::make_unique<std::string>();
        text_->append(more);
        return *this;
    }
    std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    operator std::string() const { return std::string(view()); }

    friend bool operator==(const IndexText& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const IndexText& text) { return out << text.view(); }

private:
    std::unique_ptr<std::string> text_;
};

// Value of the graph-cell index: the cell's template context, its own value and, once
// computed, the sum of its children positions. Texts of the template are views into
// the template's datasets, which the index keeps alive. Fields are ordered for size.
struct TSumChildren {
    std::int64_t IdDTable = -1;
    std::int64_t IdRefLst = -1;
    std::int64_t IdParentRef = -1;
    std::int32_t NumberDTable = -1;
    std::int32_t CodeDRow = -1;
    std::int32_t NumberGraph = -1;  // order number among the table's value graphs, -1 when unknown
    bool IsLeaf = false;
    bool FullTotal = false;
    bool FillingTotals = false;
    bool UOMFromRef = false;
    bool Editing = false;
    bool ComputedSum = false;
    bool Calculated = false;
    std::string_view CodeRef;
    std::string_view CodeUOM;
    std::string_view NameUOM;
    common::Decimal SelfValue;
    common::Decimal ChildrenValue;
    IndexText TextCodeRef;
    IndexText TextChildrenValue;

    // The graph's order number as text (empty when unknown).
    std::string NumberGraphText() const;
};

// The graph-cell index (FGraphCellDict): key -> value in one contiguous vector in the
// order entries were added, found through a hashed index. Replacing the value of a key
// that is present keeps the key that was stored first.
class TGraphCellHashTable {
public:
    using Entry = std::pair<TGraphCellRecord, TSumChildren>;

    std::size_t Count() const { return entries_.size(); }
    void reserve(std::size_t count);

    TSumChildren* find(const TGraphCellRecord& key);
    const TSumChildren* find(const TGraphCellRecord& key) const;
    bool ContainsKey(const TGraphCellRecord& key) const { return find(key) != nullptr; }
    void AddOrSetValue(const TGraphCellRecord& key, TSumChildren value);

    // Every entry in the order it was added.
    const std::vector<Entry>& entries() const { return entries_; }

    // The first entry (in the order added) with this template row, report row and graph
    // and, unless idUom is -1, this unit; nullptr when none.
    const TSumChildren* findFirst(std::int64_t idDrow, std::int64_t idRow, std::int64_t idDgp,
                                  std::int64_t idUom) const;

    // Keeps an object (the template's datasets) alive as long as the index.
    void keepAlive(std::shared_ptr<const void> owner) { owner_ = std::move(owner); }

private:
    std::uint32_t position(const TGraphCellRecord& key) const;
    void buildRowIndex() const;

    std::vector<Entry> entries_;
    FlatIndex index_;
    mutable FlatIndex byRow_;                       // (IdDrow, IdRow, IdDGP): first entry
    mutable std::vector<std::uint32_t> nextOfRow_;  // next entry with the same triple
    mutable std::size_t rowIndexed_ = 0;            // entries covered by byRow_
    std::shared_ptr<const void> owner_;
};

}  // namespace ovidat::reports
