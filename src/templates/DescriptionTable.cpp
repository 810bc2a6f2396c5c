/*
 * Keeps the table dataset in step with its two detail datasets: each scroll relinks graphs and
 * rows to the current table id. The dead cells of the current table are copied into a sorted
 * vector of (row, graph, position) triples once per table change, so that CanEditingGraphCell is a
 * binary search.
 */
#include "templates/DescriptionTable.h"

#include <algorithm>

namespace ovidat::templates {

void TDescriptionTable::OpenDataPacket(const TemplateDocument& document)
{
    FDescriptionGraphP.OpenDataPacket(document);
    FDescriptionRow.OpenDataPacket(document);
    // Resetting the prepared id forces the dead-cell list to be rebuilt from the new document,
    // even if the table id is the same.
    FPreparedIdTable = -1;
    FEditingGCCash.clear();
    XMLDataStorage::OpenDataPacket(document);
}

void TDescriptionTable::afterScroll()
{
    const std::int64_t idTable = IdTable();
    FDescriptionGraphP.linkToTable(idTable);
    FDescriptionRow.linkToTable(idTable);
}

void TDescriptionTable::SetIdPart(std::int64_t idPart)
{
    if (idPart == FIdPart && active()) return;
    FIdPart = idPart;
    setFilter("ID_DPART=" + std::to_string(idPart),
              [idPart](const DescriptionTableRecord& r) { return r.ID_DPART == idPart; });
    open();
}

void TDescriptionTable::SetIdTable(std::int64_t idTable)
{
    // Asking for -1 always closes the dataset, even when it is already active.
    if (active() && IdTable() == idTable && idTable != -1) return;
    if (idTable == -1) {
        close();
        return;
    }
    // The part filter goes; forget it so that the next SetIdPart applies it again.
    FIdPart = kEmpty<std::int64_t>;
    clearFilter();
    open();
    if (!active()) return;
    // When the table is not found, moveTo fails and the dataset is closed.
    if (!moveTo(findVisible(data()->tableById, idTable))) close();
}

void TDescriptionTable::PrepareNotEditingGCCash()
{
    const std::int64_t idTable = IdTable();
    if (idTable == FPreparedIdTable) return;
    FEditingGCCash.clear();
    if (data() != nullptr && idTable != -1) {
        // The whole dataset is read, not the filtered view, so the dead cells do not depend on the
        // range of any storage object.
        const auto& cells = data()->descriptionGraphCell;  // ordered by ID_DTABLE first
        auto it =
            std::lower_bound(cells.begin(), cells.end(), idTable,
                             [](const DescriptionGraphCellRecord& r, std::int64_t id) { return r.ID_DTABLE < id; });
        for (; it != cells.end() && it->ID_DTABLE == idTable; ++it)
            FEditingGCCash.emplace_back(idOrNone(it->ID_DROW), idOrNone(it->ID_DGP), idOrNone(it->ID_REF));
        // The list is sorted after that mapping because binary_search needs the order of the
        // mapped triples, not the dataset's order of the raw ids.
        std::sort(FEditingGCCash.begin(), FEditingGCCash.end());
    }
    FPreparedIdTable = idTable;
}

bool TDescriptionTable::CanEditingGraphCell(std::int64_t idRow, std::int64_t idGraph, std::int64_t idRef)
{
    PrepareNotEditingGCCash();
    return !std::binary_search(FEditingGCCash.begin(), FEditingGCCash.end(), DeadCell(idRow, idGraph, idRef));
}

}  // namespace ovidat::templates
