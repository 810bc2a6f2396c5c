/*
 * Finds a unit's code or name through the ID_UOM index among records the filter leaves visible,
 * without moving the cursor. An inactive dataset or an unknown id yields an empty string.
 */
#include "templates/UOM.h"

namespace ovidat::templates {

std::string TUOM::GetCodeByIdUOM(std::int64_t idUOM) const
{
    if (!active()) return {};
    const std::uint32_t found = findVisible(data()->uomById, idUOM);
    return found == kNoRecord ? std::string() : std::string(all()[found].CODE_UOM);
}

std::string TUOM::GetNameByIdUOM(std::int64_t idUOM) const
{
    if (!active()) return {};
    const std::uint32_t found = findVisible(data()->uomById, idUOM);
    return found == kNoRecord ? std::string() : std::string(all()[found].NAME_UOM);
}

}  // namespace ovidat::templates
