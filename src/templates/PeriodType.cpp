/*
 * Opens period types together with their periods, and finds a type's name without moving the
 * cursor.
 */
#include "templates/PeriodType.h"

namespace ovidat::templates {

void TPeriodType::OpenDataPacket(const TemplateDocument& document)
{
    // Periods load first, so the types' afterScroll links them to the current type over data
    // already loaded.
    FPeriod.OpenDataPacket(document);
    XMLDataStorage::OpenDataPacket(document);
}

std::string TPeriodType::GetNamePeriodTypeById(std::int64_t idPeriodType) const
{
    const std::uint32_t found =
        findVisible([idPeriodType](const PeriodTypeRecord& r) { return r.ID_PT == idPeriodType; });
    return found == kNoRecord ? std::string() : std::string(all()[found].NAME_PT);
}

}  // namespace ovidat::templates
