#pragma once

#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The positions of one reference list (dataset Reference, index ID_REF), always
// filtered: "ID_REFLST=list", then optionally the parent, leaves only and the
// hiding of positions of complete total.
class TReference : public XMLDataStorage<ReferenceRecord> {
public:
    TReference() : XMLDataStorage(&TemplateDatasets::reference) {}

    // Loads the positions and applies the current filter.
    void OpenDataPacket(const TemplateDocument& document) override;

    std::int64_t CurrentIdRef() const { return readId(&ReferenceRecord::ID_REF); }
    std::string CurrentCodeRef() const { return readText(&ReferenceRecord::CODE_REF); }
    std::string CurrentNameRef() const { return readText(&ReferenceRecord::NAME_REF); }
    std::int64_t CurrentParrentIdRef() const { return readId(&ReferenceRecord::ID_PARENT_REF); }
    bool ISLEAF() const { return readFlag(&ReferenceRecord::ISLEAF); }
    bool CurrentIsFullResult() const { return readFlag(&ReferenceRecord::IS_FULL_RESULT); }
    std::int64_t ID_REFLST() const { return readId(&ReferenceRecord::ID_REFLST); }

    // Filter settings; each re-applies the filter when its value changes. A new list
    // also resets the parent filter to -1.
    void SetIdRefLst(std::int64_t idRefLst);
    void SetIdParentRef(std::int64_t idParentRef);
    void SetVisibleOnlyLeaf(bool onlyLeaves);
    void SetVisibleOnlyNotFullResult(bool hideFullResult);
    std::int64_t IdRefLst() const { return FIdRefLst; }
    std::int64_t IdParentRef() const { return FIdParentRef; }
    bool VisibleOnlyLeaf() const { return FVisibleOnlyLeaf; }
    bool VisibleOnlyNotFullResult() const { return FVisibleOnlyNotFullResult; }

    // Locates a position among the visible ones; the position is unchanged when it is not there.
    void SetCurrentIdRef(std::int64_t idRef);

    // Lookups by position id among the visible positions; empty values when not found.
    std::string GetCodeRefById(bool ARestorePosition, std::int64_t idRef);
    std::string GetNameRefById(bool ARestorePosition, std::int64_t idRef);
    bool GetIsLeafById(bool ARestorePosition, std::int64_t idRef);
    bool GetIsFullResultById(bool ARestorePosition, std::int64_t idRef);
    // The parent of a position; the parent filter is ignored while looking.
    std::int64_t GetParentIdRefById(bool ARestorePosition, std::int64_t idRef);
    // With the parent filter lifted: the current position when it has no parent, else the
    // first position (ID_REF order) without parent, else -1.
    std::int64_t GetIdRoot(bool ARestorePosition);

private:
    void applyFilter(bool withParent);
    std::uint32_t locate(std::int64_t idRef, bool ARestorePosition);

    std::int64_t FIdRefLst = -1;
    std::int64_t FIdParentRef = -1;
    bool FVisibleOnlyLeaf = false;
    bool FVisibleOnlyNotFullResult = false;
};

}  // namespace ovidat::templates
