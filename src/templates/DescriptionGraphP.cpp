/*
 * Looks up graphs among the visible records through the graphById index, and restricts the graphs
 * to those of one table.
 */
#include "templates/DescriptionGraphP.h"

namespace ovidat::templates {

std::int64_t TDescriptionGraphP::GetIdUOMByIdDGP(bool ARestorePosition, std::int64_t idGraph)
{
    if (!active()) return -1;
    const std::uint32_t found = findVisible(data()->graphById, idGraph);
    if (found == kNoRecord) return -1;
    // With ARestorePosition false the dataset is left on the found graph; with true the current
    // record stays where it was.
    if (!ARestorePosition) moveTo(found);
    return idOrNone(all()[found].ID_UOM);
}

void TDescriptionGraphP::SetIdGraph(std::int64_t idGraph)
{
    if (!active()) return;
    moveTo(findVisible(data()->graphById, idGraph));
}

bool TDescriptionGraphP::HaveGraphPrographWithoutUOM() const
{
    if (!active()) return false;
    // ISLEAF = 1 marks a value-holding graph, and an ID_UOM of 0 or less counts as no unit.
    return findVisible([](const DescriptionGraphPRecord& r) { return r.ISLEAF == 1 && r.ID_UOM <= 0; }) != kNoRecord;
}

void TDescriptionGraphP::linkToTable(std::int64_t idTable)
{
    if (idTable > 0)
        setRangeOf(&DescriptionGraphPRecord::ID_DTABLE, idTable);
    else
        setRange(0, 0);
    refresh();
}

}  // namespace ovidat::templates
