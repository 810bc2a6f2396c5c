#pragma once

#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The reference lists of a template (dataset ReferenceList, document order).
class TRefLst : public XMLDataStorage<ReferenceListRecord> {
public:
    static constexpr std::int32_t kUnknownType = 255;

    TRefLst() : XMLDataStorage(&TemplateDatasets::referenceList) {}

    std::int64_t ID_REFLST() const { return readId(&ReferenceListRecord::ID_REFLST); }
    std::string NAME_REFLST() const { return readText(&ReferenceListRecord::NAME_REFLST); }
    std::int32_t TYPE_REFLST() const { return readNumber(&ReferenceListRecord::TYPE_REFLST); }

    // Name of a list; empty when not found.
    std::string GetReferenceNameById(std::int64_t idRefLst) const;
    // Type of a list; 255 when not found.
    std::int32_t GetTypeRefLstById(std::int64_t idRefLst) const;
};

}  // namespace ovidat::templates
