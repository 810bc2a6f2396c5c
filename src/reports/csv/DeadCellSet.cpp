/*
 * Holds the dead cells of a built template in two hash sets keyed by table address: the full
 * cells, and their (table, row, graph) triples for a quick first rejection. Keys hold addresses of
 * the template's tables, so the template must outlive the set and queries must pass those same
 * table objects.
 */
#include "reports/csv/DeadCellSet.h"

#include <functional>

#include "templates/TAVRO_Template.h"

namespace ovidat::reports {

std::size_t DeadCellSet::KeyHash::operator()(const Key& key) const
{
    std::size_t value = std::hash<const void*>()(key.table);
    for (const std::int64_t part : {key.idDrow, key.idDgp, key.idRef})
        value = value * 0x9E3779B97F4A7C15ULL + std::hash<std::int64_t>()(part);
    return value;
}

void DeadCellSet::assign(const templates::TTAVRO_Template& built)
{
    cells_.clear();
    cellsOfGraph_.clear();
    // Drops the cached triple, since a new template may place a table at an old one's address.
    last_ = Key{nullptr, 0, 0, 0};
    for (const auto& [number, table] : built.fTableDict) {
        for (const auto& cell : table.fDeathGraphList) {
            cells_.insert(Key{&table, cell.fID_DROW, cell.fID_DGP, cell.fID_REF});
            cellsOfGraph_.insert(Key{&table, cell.fID_DROW, cell.fID_DGP, -1});
        }
    }
}

bool DeadCellSet::contains(const templates::TTAVRO_Table& table, std::int64_t idDrow, std::int64_t idDgp,
                           std::int64_t idRef) const
{
    if (cells_.empty()) return false;
    const Key graph{&table, idDrow, idDgp, -1};
    if (!(graph == last_)) {
        last_ = graph;
        lastHasCells_ = cellsOfGraph_.contains(graph);
    }
    return lastHasCells_ && cells_.contains(Key{&table, idDrow, idDgp, idRef});
}

}  // namespace ovidat::reports
