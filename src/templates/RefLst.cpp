/*
 * Looks up a reference list's name or type by id among the visible lists, in order; neither lookup
 * moves the cursor.
 */
#include "templates/RefLst.h"

namespace ovidat::templates {

std::string TRefLst::GetReferenceNameById(std::int64_t idRefLst) const
{
    const std::uint32_t found =
        findVisible([idRefLst](const ReferenceListRecord& r) { return r.ID_REFLST == idRefLst; });
    return found == kNoRecord ? std::string() : std::string(all()[found].NAME_REFLST);
}

std::int32_t TRefLst::GetTypeRefLstById(std::int64_t idRefLst) const
{
    const std::uint32_t found =
        findVisible([idRefLst](const ReferenceListRecord& r) { return r.ID_REFLST == idRefLst; });
    if (found == kNoRecord) return kUnknownType;
    const std::int16_t type = all()[found].TYPE_REFLST;
    // A list found with an empty type yields -1, kept apart from 255 for a list not found.
    return isEmpty(type) ? -1 : type;
}

}  // namespace ovidat::templates
