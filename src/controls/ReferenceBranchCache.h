#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "common/Errors.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::controls {

inline constexpr const char* kBranchRootMissing = "При создании кэша справочника не найден корневой элемент.";

// Branch numbers of one position: the positions of its branch (itself and its
// descendants) have in-numbers in [InBranch, OutBranch).
struct TCashRefRecord {
    std::int32_t InBranch = -1;
    std::int32_t OutBranch = -1;
};

// Branch numbers of the positions of reference lists (FCashArrayRefLst): list id ->
// (position id -> numbers). A list is numbered on first use and kept.
class ReferenceBranchCache {
public:
    using Positions = std::unordered_map<std::int64_t, TCashRefRecord>;

    // The numbers of a list, numbering it when not yet cached. Raises Error
    // kBranchRootMissing when the list has no position without parent.
    const Positions& branches(const templates::TemplateDatasets& data, std::int64_t idRefLst);
    // The numbers of one position; InBranch -1 when it has none.
    TCashRefRecord numbers(const templates::TemplateDatasets& data, std::int64_t idRefLst, std::int64_t idRef);

    // Numbers belong to one template: another template's datasets empty the cache first.
    void useTemplate(const std::shared_ptr<const templates::TemplateDatasets>& data);
    void clear() { FCashArrayRefLst.clear(); }
    bool contains(std::int64_t idRefLst) const { return FCashArrayRefLst.contains(idRefLst); }

private:
    std::unordered_map<std::int64_t, Positions> FCashArrayRefLst;
    std::weak_ptr<const templates::TemplateDatasets> template_;
};

}  // namespace ovidat::controls
