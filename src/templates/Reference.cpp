/*
 * Keeps a cursor over the positions of one reference list. applyFilter narrows the records to the
 * precomputed positions of list FIdRefLst and adds a predicate for parent, leaves and complete
 * total, with a matching filter text. Every setter re-runs it, keeping the current record when it
 * stays visible. The id lookups search the visible positions and move there unless asked to keep
 * the position. The parent and root lookups lift the parent filter for their search and then put
 * it back.
 */
#include "templates/Reference.h"

namespace ovidat::templates {

namespace {
// An unknown list points at this empty vector rather than at no candidates, since no candidates
// would make every position of every list visible.
const std::vector<std::uint32_t> kNoPositions;
}

void TReference::OpenDataPacket(const TemplateDocument& document)
{
    load(document.datasets());
    applyFilter(true);
}

void TReference::applyFilter(bool withParent)
{
    const std::uint32_t previous = bookmark();
    const std::vector<std::uint32_t>* positions = &kNoPositions;
    if (data() != nullptr) {
        const auto list = data()->referencesByList.find(FIdRefLst);
        if (list != data()->referencesByList.end()) positions = &list->second;
    }
    setCandidates(positions);

    // With list 12, parent 40 and leaves only, the text reads "ID_REFLST=12 AND ID_PARENT_REF=40
    // AND ISLEAF=1".
    std::string text = "ID_REFLST=" + std::to_string(FIdRefLst);
    const std::int64_t parent = withParent ? FIdParentRef : -1;
    if (parent != -1) text += " AND ID_PARENT_REF=" + std::to_string(parent);
    if (FVisibleOnlyLeaf) text += " AND ISLEAF=1";
    if (FVisibleOnlyNotFullResult) text += " AND IS_FULL_RESULT<>1";
    // The predicate copies the settings as of this call, so a later setter must re-run applyFilter
    // for them to take effect.
    setFilter(std::move(text),
              [parent, leaves = FVisibleOnlyLeaf, hideFull = FVisibleOnlyNotFullResult](const ReferenceRecord& r) {
                  // A position without the complete-total attribute is not one of complete total.
                  return (parent == -1 || r.ID_PARENT_REF == parent) && (!leaves || r.ISLEAF == 1) &&
                         (!hideFull || r.IS_FULL_RESULT != 1);
              });
    open();
    // Returns to the record that was current before the refilter when it is still visible;
    // otherwise the cursor stays where opening left it.
    if (previous != kNoRecord && bookmark() != previous) moveTo(previous);
}

void TReference::SetIdRefLst(std::int64_t idRefLst)
{
    if (idRefLst == FIdRefLst) return;
    FIdRefLst = idRefLst;
    FIdParentRef = -1;
    applyFilter(true);
}

void TReference::SetIdParentRef(std::int64_t idParentRef)
{
    if (idParentRef == FIdParentRef) return;
    FIdParentRef = idParentRef;
    applyFilter(true);
}

void TReference::SetVisibleOnlyLeaf(bool onlyLeaves)
{
    if (onlyLeaves == FVisibleOnlyLeaf) return;
    FVisibleOnlyLeaf = onlyLeaves;
    applyFilter(true);
}

void TReference::SetVisibleOnlyNotFullResult(bool hideFullResult)
{
    if (hideFullResult == FVisibleOnlyNotFullResult) return;
    FVisibleOnlyNotFullResult = hideFullResult;
    applyFilter(true);
}

void TReference::SetCurrentIdRef(std::int64_t idRef)
{
    if (active()) moveTo(findVisible(data()->referenceById, idRef));
}

std::uint32_t TReference::locate(std::int64_t idRef, bool ARestorePosition)
{
    if (!active()) return kNoRecord;
    const std::uint32_t found = findVisible(data()->referenceById, idRef);
    // Moves only when ARestorePosition is false; when it is true, the cursor is not touched here.
    if (found != kNoRecord && !ARestorePosition) moveTo(found);
    return found;
}

std::string TReference::GetCodeRefById(bool ARestorePosition, std::int64_t idRef)
{
    const std::uint32_t found = locate(idRef, ARestorePosition);
    return found == kNoRecord ? std::string() : std::string(all()[found].CODE_REF);
}

std::string TReference::GetNameRefById(bool ARestorePosition, std::int64_t idRef)
{
    const std::uint32_t found = locate(idRef, ARestorePosition);
    return found == kNoRecord ? std::string() : std::string(all()[found].NAME_REF);
}

bool TReference::GetIsLeafById(bool ARestorePosition, std::int64_t idRef)
{
    const std::uint32_t found = locate(idRef, ARestorePosition);
    return found != kNoRecord && all()[found].ISLEAF == 1;
}

bool TReference::GetIsFullResultById(bool ARestorePosition, std::int64_t idRef)
{
    const std::uint32_t found = locate(idRef, ARestorePosition);
    return found != kNoRecord && all()[found].IS_FULL_RESULT == 1;
}

std::int64_t TReference::GetParentIdRefById(bool ARestorePosition, std::int64_t idRef)
{
    if (!active()) return -1;
    const std::uint32_t saved = bookmark();
    if (FIdParentRef != -1) applyFilter(false);
    const std::uint32_t found = findVisible(data()->referenceById, idRef);
    // The parent filter is back in place before moving. When the found position lies under another
    // parent, moveTo fails and the cursor stays where the refilter left it; the result is still
    // read by record index.
    if (FIdParentRef != -1) applyFilter(true);
    if (found == kNoRecord) return -1;
    if (!ARestorePosition)
        moveTo(found);
    else
        moveTo(saved);
    return idOrNone(all()[found].ID_PARENT_REF);
}

std::int64_t TReference::GetIdRoot(bool ARestorePosition)
{
    if (!active()) return -1;
    const std::uint32_t saved = bookmark();
    const ReferenceRecord* current = currentRecord();
    std::uint32_t root = kNoRecord;
    // A current position with a parent id of zero or below is itself the root.
    if (current != nullptr && current->ID_PARENT_REF <= 0) {
        root = saved;
    } else {
        if (FIdParentRef != -1) applyFilter(false);
        root = findVisible([](const ReferenceRecord& r) { return r.ID_PARENT_REF <= 0; });
        if (FIdParentRef != -1) applyFilter(true);
    }
    if (root == kNoRecord) return -1;
    // With nothing current, saved is kNoRecord and moveTo does nothing.
    moveTo(ARestorePosition ? saved : root);
    return idOrNone(all()[root].ID_REF);
}

}  // namespace ovidat::templates
