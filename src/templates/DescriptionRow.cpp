/*
 * Looks up a row's code among the visible rows through the rowById index, and restricts the rows
 * to those of one table.
 */
#include "templates/DescriptionRow.h"

namespace ovidat::templates {

std::int32_t TDescriptionRow::GetCodeDRowByIdDRow(bool ARestorePosition, std::int64_t idRow)
{
    if (!active()) return -1;
    const std::uint32_t found = findVisible(data()->rowById, idRow);
    if (found == kNoRecord) return -1;
    if (!ARestorePosition) moveTo(found);
    // A code of 0 or less reads as -1.
    return numberOrNone(all()[found].CODE_DROW);
}

void TDescriptionRow::linkToTable(std::int64_t idTable)
{
    if (idTable > 0)
        setRangeOf(&DescriptionRowRecord::ID_DTABLE, idTable);
    else
        setRange(0, 0);
    refresh();
}

}  // namespace ovidat::templates
