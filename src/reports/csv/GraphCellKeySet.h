#pragma once

#include <cstdint>
#include <vector>

#include "reports/csv/GraphCell.h"

namespace ovidat::reports {

// The keys (report row, graph, unit) of the cells of a list, held as indexes
// into that list: an open-addressing table of 64-bit slots (index and a part of
// the key's hash, so that cells are only compared when the hashes agree); a
// million cells take 16 MiB rather than a node each.
class GraphCellKeySet {
public:
    // Adds cells[index] unless a cell with the same key was added before;
    // false (and nothing added) in that case.
    bool insert(const std::vector<TGraphCell>& cells, std::size_t index);
    void clear();
    std::size_t size() const { return size_; }

private:
    static std::uint64_t hash(const TGraphCell& cell);
    void grow(const std::vector<TGraphCell>& cells);

    std::vector<std::uint64_t> slots_;  // 0 = free, otherwise hash bits << 32 | (index + 1)
    std::size_t size_ = 0;
};

}  // namespace ovidat::reports
