#pragma once

#include <cstdint>
#include <unordered_set>

namespace ovidat::templates {
class TTAVRO_Template;
class TTAVRO_Table;
}  // namespace ovidat::templates

namespace ovidat::reports {

// The cells of a template that are never filled (TTAVRO_Table::IsDeathGraph of
// every table at once), by table, template row, graph and position (-1: none),
// for a constant-time test per imported line.
class DeadCellSet {
public:
    void assign(const templates::TTAVRO_Template& built);
    // Not thread-safe: remembers the last row and graph asked for.
    bool contains(const templates::TTAVRO_Table& table, std::int64_t idDrow, std::int64_t idDgp, std::int64_t idRef) const;

private:
    struct Key {
        const templates::TTAVRO_Table* table;
        std::int64_t idDrow, idDgp, idRef;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    std::unordered_set<Key, KeyHash> cells_;
    std::unordered_set<Key, KeyHash> cellsOfGraph_;  // the keys with idRef -1: (table, row, graph) of some dead cell
    // The last (table, row, graph) asked for and whether it has dead cells: lines of a
    // file mostly keep to one graph of one row for a while.
    mutable Key last_{nullptr, 0, 0, 0};
    mutable bool lastHasCells_ = false;
};

}  // namespace ovidat::reports
