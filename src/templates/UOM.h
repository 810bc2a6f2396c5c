#pragma once

#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The units of measure of a template (dataset UOMList, index ID_UOM).
class TUOM : public XMLDataStorage<UOMRecord> {
public:
    TUOM() : XMLDataStorage(&TemplateDatasets::uomList) {}

    std::int64_t CurrentIdUOM() const { return readId(&UOMRecord::ID_UOM); }
    std::string CODE_UOM() const { return readText(&UOMRecord::CODE_UOM); }
    std::string NAME_UOM() const { return readText(&UOMRecord::NAME_UOM); }

    // Code and name of a unit; empty when not found. The position is kept.
    std::string GetCodeByIdUOM(std::int64_t idUOM) const;
    std::string GetNameByIdUOM(std::int64_t idUOM) const;
};

}  // namespace ovidat::templates
