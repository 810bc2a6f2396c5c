#pragma once

#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The parts of a form (dataset DescriptionPart, document order).
class TDescriptionPart : public XMLDataStorage<DescriptionPartRecord> {
public:
    TDescriptionPart() : XMLDataStorage(&TemplateDatasets::descriptionPart) {}

    std::int64_t IdPart() const { return readId(&DescriptionPartRecord::ID_DPART); }
    std::string NamePart() const { return readText(&DescriptionPartRecord::NAME_DPART); }
    std::int32_t NUMBER_DPART() const { return readNumber(&DescriptionPartRecord::NUMBER_DPART); }
};

}  // namespace ovidat::templates
