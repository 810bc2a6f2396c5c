#pragma once

#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The reporting periods (dataset Period, index ID_PT, ID_P).
class TPeriod : public XMLDataStorage<PeriodRecord> {
public:
    TPeriod() : XMLDataStorage(&TemplateDatasets::period) {}

    std::int64_t ID_P() const { return readId(&PeriodRecord::ID_P); }
    std::string NAME_P() const { return readText(&PeriodRecord::NAME_P); }
    Date BEGINDATE_P() const { return readDate(&PeriodRecord::BEGINDATE_P); }
    Date FINALDATE_P() const { return readDate(&PeriodRecord::FINALDATE_P); }
    std::int64_t ID_PT() const { return readId(&PeriodRecord::ID_PT); }
    bool IS_LONG_TIME_STORE() const { return readFlag(&PeriodRecord::IS_LONG_TIME_STORE); }

    // Locates a period among the visible ones; the position is unchanged when it is not there.
    void SetIdPeriod(std::int64_t idPeriod);
    // The first visible period (index order) with BEGINDATE_P <= date <= FINALDATE_P, else -1.
    std::int64_t GetIdPeriodByDate(Date date) const;

    // Master/detail link: only the periods of one period type (-1: none).
    void linkToPeriodType(std::int64_t idPeriodType);
};

}  // namespace ovidat::templates
