#pragma once

#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The units allowed for one reference position (dataset UOMByReference, index
// ID_REF), always filtered by "ID_REF=position AND ID_REFLST=list".
class TUOMPositionRef : public XMLDataStorage<UOMByReferenceRecord> {
public:
    TUOMPositionRef() : XMLDataStorage(&TemplateDatasets::uomByReference) {}

    void OpenDataPacket(const TemplateDocument& document) override;

    std::int64_t ID_UOM() const { return readId(&UOMByReferenceRecord::ID_UOM); }
    std::string FormatPosition() const { return readText(&UOMByReferenceRecord::FORMAT_UOM); }

    // Each re-applies the filter and opens the dataset.
    void SetIdRefLst(std::int64_t idRefLst);
    void SetIdHRC(std::int64_t idRef);
    std::int64_t IdRefLst() const { return FIdRefLst; }
    std::int64_t IdHRC() const { return FIdHRC; }
    // Locates a unit among the visible ones; the position is unchanged when it is not there.
    void SetIdUOM(std::int64_t idUOM);

private:
    void applyFilter();

    std::int64_t FIdHRC = -1;
    std::int64_t FIdRefLst = -1;
};

}  // namespace ovidat::templates
