/*
 * Finds periods among the visible records by id or by date, and restricts them to one period type
 * through a key range over the ID_PT-ordered records.
 */
#include "templates/Period.h"

namespace ovidat::templates {

void TPeriod::SetIdPeriod(std::int64_t idPeriod)
{
    if (active()) moveTo(findVisible([idPeriod](const PeriodRecord& r) { return r.ID_P == idPeriod; }));
}

std::int64_t TPeriod::GetIdPeriodByDate(Date date) const
{
    if (!active() || !date.ok()) return -1;
    const std::uint32_t found = findVisible([date](const PeriodRecord& r) {
        return r.BEGINDATE_P.ok() && r.FINALDATE_P.ok() && r.BEGINDATE_P <= date && date <= r.FINALDATE_P;
    });
    return found == kNoRecord ? -1 : idOrNone(all()[found].ID_P);
}

void TPeriod::linkToPeriodType(std::int64_t idPeriodType)
{
    // A non-positive type id sets the empty range [0, 0), so no period is visible.
    if (idPeriodType > 0)
        setRangeOf(&PeriodRecord::ID_PT, idPeriodType);
    else
        setRange(0, 0);
    refresh();
}

}  // namespace ovidat::templates
