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
    for (const auto& [number, table] : built.fTableDict)
        for (const auto& cell : table.fDeathGraphList)
            cells_.insert(Key{&table, cell.fID_DROW, cell.fID_DGP, cell.fID_REF});
}

bool DeadCellSet::contains(const templates::TTAVRO_Table& table, std::int64_t idDrow, std::int64_t idDgp,
                           std::int64_t idRef) const
{
    return !cells_.empty() && cells_.contains(Key{&table, idDrow, idDgp, idRef});
}

}  // namespace ovidat::reports
