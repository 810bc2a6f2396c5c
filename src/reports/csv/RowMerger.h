#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/csv/RowReport.h"

namespace ovidat::reports {

// Decides which report row a CSV line belongs to, with lookups by template row
// so that every line costs a few hash probes however large the report grows:
// - a fixed row has one report row per template row;
// - a free block has one report row per distinct free text (exact), numbered
//   1, 2, 3 ... in the order of first appearance;
// - a reference block has one report row per position, numbered in the same way;
//   a position split by units has one row per unit, all with the position's
//   identifier and number;
// - rows of any other kind are never shared.
class RowMerger {
public:
    // Finds or adds the row of `row` (built for the current line) in `rows`, handing out
    // identifiers from nextId; returns the report row identifier of the line.
    std::int64_t merge(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId);
    void clear();

private:
    struct PositionKey {
        std::int64_t idDrow;
        std::int64_t idRef;
        std::int64_t idUom;
        bool operator==(const PositionKey&) const = default;
    };
    struct PositionKeyHash {
        std::size_t operator()(const PositionKey& key) const;
    };
    struct PositionRow {
        std::int64_t id;
        std::int32_t number;
    };

    std::int64_t mergeFree(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId);
    std::int64_t mergeReference(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId);
    // Appends a copy of the row with the given number and a new identifier.
    static std::int64_t append(const TRowReport& row, std::int32_t number, std::vector<TRowReport>& rows,
                               std::int64_t& nextId);

    std::unordered_map<std::int64_t, std::int64_t> fixedRows_;  // template row -> report row
    std::unordered_map<std::int64_t, std::unordered_map<std::string, std::int64_t>> freeRows_;
    std::unordered_map<PositionKey, std::int64_t, PositionKeyHash> unitRows_;      // (row, position, unit)
    std::unordered_map<PositionKey, PositionRow, PositionKeyHash> positionRows_;  // (row, position, -)
    std::unordered_map<std::int64_t, std::int32_t> lastNumber_;                   // per template row
};

}  // namespace ovidat::reports
