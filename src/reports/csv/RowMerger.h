#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/FlatIndex.h"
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
    // The index in `rows` of the report row the last merge of a reference-block row found or added.
    std::size_t lastReferenceRow() const { return lastReferenceRow_; }
    void clear();

private:
    // A reference-block row: (template row, position, unit) with its report row and
    // number; in positionRows_ the unit is 0 and the entry stands for the position.
    struct PositionRow {
        std::int64_t idDrow;
        std::int64_t idRef;
        std::int64_t idUom;
        std::int64_t id;
        std::int32_t number;
        std::uint32_t rowIndex;  // in the rows
    };

    std::int64_t mergeFree(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId);
    std::int64_t mergeReference(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId);
    // Appends a copy of the row with the given number and a new identifier.
    static std::int64_t append(const TRowReport& row, std::int32_t number, std::vector<TRowReport>& rows,
                               std::int64_t& nextId);
    static std::uint64_t hashOf(std::int64_t idDrow, std::int64_t idRef, std::int64_t idUom);
    // The entry of the key in entries through index; nullptr when absent.
    static const PositionRow* find(const FlatIndex& index, const std::vector<PositionRow>& entries, std::int64_t idDrow,
                                   std::int64_t idRef, std::int64_t idUom);
    static void add(FlatIndex& index, std::vector<PositionRow>& entries, const PositionRow& entry);

    std::unordered_map<std::int64_t, std::int64_t> fixedRows_;  // template row -> report row
    std::unordered_map<std::int64_t, std::unordered_map<std::string, std::int64_t>> freeRows_;
    FlatIndex unitIndex_;  // (row, position, unit) -> unitRows_
    std::vector<PositionRow> unitRows_;
    FlatIndex positionIndex_;  // (row, position) -> positionRows_
    std::vector<PositionRow> positionRows_;
    std::unordered_map<std::int64_t, std::int32_t> lastNumber_;  // per template row
    std::size_t lastReferenceRow_ = 0;
};

}  // namespace ovidat::reports
