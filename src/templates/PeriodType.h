#pragma once

#include "templates/Period.h"
#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The period type of a template (dataset PeriodType, index ID_PT) with its periods as detail.
class TPeriodType : public XMLDataStorage<PeriodTypeRecord> {
public:
    TPeriodType() : XMLDataStorage(&TemplateDatasets::periodType) {}

    // Opens the period types and, from the same document, their periods.
    void OpenDataPacket(const TemplateDocument& document) override;

    std::int64_t ID_PT() const { return readId(&PeriodTypeRecord::ID_PT); }
    std::string NAME_PT() const { return readText(&PeriodTypeRecord::NAME_PT); }

    // Name of a period type; empty when not found. The position is kept.
    std::string GetNamePeriodTypeById(std::int64_t idPeriodType) const;

    TPeriod& Period() { return FPeriod; }

protected:
    void afterScroll() override { FPeriod.linkToPeriodType(ID_PT()); }

private:
    TPeriod FPeriod;
};

}  // namespace ovidat::templates
