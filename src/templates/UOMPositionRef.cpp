/*
 * Keeps the unit dataset narrowed to one position of one list. Each setter stores its id and
 * reruns applyFilter, which reopens the dataset.
 */
#include "templates/UOMPositionRef.h"

namespace ovidat::templates {

void TUOMPositionRef::OpenDataPacket(const TemplateDocument& document)
{
    load(document.datasets());
    applyFilter();
}

void TUOMPositionRef::applyFilter()
{
    if (data() == nullptr) return;
    // The position is narrowed through the ID_REF range; the list id is tested by the filter
    // predicate.
    setRangeOf(&UOMByReferenceRecord::ID_REF, FIdHRC);
    const std::int64_t list = FIdRefLst;
    setFilter("ID_REF=" + std::to_string(FIdHRC) + " AND ID_REFLST=" + std::to_string(list),
              [list](const UOMByReferenceRecord& r) { return r.ID_REFLST == list; });
    open();
}

void TUOMPositionRef::SetIdRefLst(std::int64_t idRefLst)
{
    FIdRefLst = idRefLst;
    applyFilter();
}

void TUOMPositionRef::SetIdHRC(std::int64_t idRef)
{
    FIdHRC = idRef;
    applyFilter();
}

void TUOMPositionRef::SetIdUOM(std::int64_t idUOM)
{
    // On an inactive dataset nothing moves.
    if (active()) moveTo(findVisible([idUOM](const UOMByReferenceRecord& r) { return r.ID_UOM == idUOM; }));
}

}  // namespace ovidat::templates
