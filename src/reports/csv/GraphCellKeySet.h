#pragma once

#include <cstdint>
#include <vector>

#include "reports/csv/GraphCell.h"

namespace ovidat::reports {

// The keys (report row, graph, unit) of the cells of a list, held as indexes
// into that list.
//
// Report row identifiers of an import are consecutive, so the keys are kept by
// row: one 64-byte record per identifier holds the first ten cells of the row
// (index and a 16-bit tag of graph and unit, so that cells are only compared
// when the tags agree). Lines of one row, or of consecutive rows, touch records
// side by side in memory rather than random places of one large table. Cells
// beyond the tenth of a row go into an open-addressing table of 64-bit slots
// (index and a part of the key's hash).
class GraphCellKeySet {
public:
    // Adds cells[index] unless a cell with the same key was added before;
    // false (and nothing added) in that case.
    bool insert(const GraphCellList& cells, std::size_t index);
    void clear();
    std::size_t size() const { return size_; }

private:
    static constexpr std::size_t kInline = 10;
    struct Row {
        std::uint32_t cells[kInline];
        std::uint16_t tags[kInline];
        std::uint32_t count;
    };

    static std::uint64_t hash(std::int64_t idRowrpt, std::int64_t idDgp, std::int64_t idUom);
    static std::uint64_t hash(const GraphCellList& cells, std::size_t index);
    bool insertOverflow(const GraphCellList& cells, std::size_t index);
    void grow();

    std::vector<Row> rows_;  // by report row identifier - the first one
    // 0 = free, otherwise the hash's upper half << 32 | (index + 1). A cell's place comes from
    // the upper half too, so the table grows without reading the cells again.
    std::vector<std::uint64_t> slots_;
    std::size_t overflow_ = 0;
    std::size_t size_ = 0;
};

}  // namespace ovidat::reports
