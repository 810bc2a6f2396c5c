/*
 * Decides whether a cell may hold a value by binary-searching the dead-cell records, which are
 * ordered by table, row and graph. Only the visible records of the requested triple are checked.
 * linkToTable narrows the dataset to one table's dead cells, or to none.
 */
#include "templates/DescriptionGraphCell.h"

#include <algorithm>
#include <tuple>

namespace ovidat::templates {

bool TDescriptionGraphCell::CanEditingGraphCell(int cellKind, std::int64_t idTable, std::int64_t idRow,
                                                std::int64_t idGraph, std::int64_t idRef) const
{
    if (!active()) return false;
    const bool byPosition = cellKind == 6 || cellKind == 7;
    if (!byPosition && cellKind != 1 && cellKind != 5) return false;
    const auto& records = all();
    const auto key = [](const DescriptionGraphCellRecord& r) { return std::tuple(r.ID_DTABLE, r.ID_DROW, r.ID_DGP); };
    const auto wanted = std::tuple(idTable, idRow, idGraph);
    // lower_bound finds the first record of the triple, and the loop walks that run only.
    auto it = std::lower_bound(records.begin(), records.end(), wanted,
                               [&key](const DescriptionGraphCellRecord& r, const auto& w) { return key(r) < w; });
    for (; it != records.end() && key(*it) == wanted; ++it) {
        const auto index = static_cast<std::uint32_t>(it - records.begin());
        // Records outside the current range or filter do not count.
        if (!isVisible(index)) continue;
        // For kinds 1 and 5, any visible record of the triple refuses the cell; for kinds 6 and 7,
        // only a record whose position equals idRef does.
        if (!byPosition || idOrNone(it->ID_REF) == idRef) return false;
    }
    return true;
}

void TDescriptionGraphCell::linkToTable(std::int64_t idTable)
{
    if (idTable > 0)
        setRangeOf(&DescriptionGraphCellRecord::ID_DTABLE, idTable);
    else
        setRange(0, 0);
    refresh();
}

}  // namespace ovidat::templates
