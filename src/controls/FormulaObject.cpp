/*
 * Answers whether the current formula's visible objects contain one with a given order number and
 * coordinates, returning that order number or -1. Each overload compares a different set of
 * identifiers through orderOf. Both sides pass through idOrNone before comparing, so a record and
 * an argument match whenever idOrNone maps them to the same id.
 */
#include "controls/FormulaObject.h"

namespace ovidat::controls {

namespace {

using templates::idOrNone;

}  // namespace

std::int32_t TFormulaObject::GetArgumentOrder(std::int64_t idDgp, std::int32_t orderNum) const
{
    // Row formulas compare the graph only.
    return orderOf(orderNum, [&](const FormulaObjectRecord& r) { return idOrNone(r.ID_DGP) == idOrNone(idDgp); });
}

std::int32_t TFormulaObject::GetArgumentOrder(std::int64_t idDrow, std::int64_t idRef, std::int64_t idUom,
                                              std::int32_t orderNum) const
{
    return orderOf(orderNum, [&](const FormulaObjectRecord& r) {
        return idOrNone(r.ID_DROW) == idOrNone(idDrow) && idOrNone(r.ID_REF) == idOrNone(idRef) &&
               idOrNone(r.ID_UOM) == idOrNone(idUom);
    });
}

std::int32_t TFormulaObject::GetArgumentOrder(std::int64_t idDtable, std::int64_t idDgp, std::int64_t idDrow,
                                              std::int64_t idRef, std::int64_t idUom, std::int32_t orderNum) const
{
    // Cell formulas compare all five identifiers.
    return orderOf(orderNum, [&](const FormulaObjectRecord& r) {
        return idOrNone(r.ID_DTABLE) == idOrNone(idDtable) && idOrNone(r.ID_DGP) == idOrNone(idDgp) &&
               idOrNone(r.ID_DROW) == idOrNone(idDrow) && idOrNone(r.ID_REF) == idOrNone(idRef) &&
               idOrNone(r.ID_UOM) == idOrNone(idUom);
    });
}

}  // namespace ovidat::controls
