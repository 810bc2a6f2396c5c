/*
 * Packs record texts into pooled chunks. Once all records are appended, it sorts each dataset into
 * its index order and builds the hashed id lookups over the sorted positions. The indices store
 * vector positions, so they must be built after sorting and rebuilt after any later reordering.
 */
#include "templates/TemplateDatasets.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace ovidat::templates {

// Text is appended into the current chunk. When it does not fit, a fresh chunk of 64 KiB, or of
// exactly the text's size if that is larger, is started, and the old chunk's tail is left unused.
// Chunks are never freed or moved, so earlier views stay valid. Empty text takes no space and
// yields an empty view.
std::string_view StringPool::add(std::string_view text)
{
    if (text.empty()) return {};
    if (text.size() > left_) {
        const std::size_t size = std::max(kChunkSize, text.size());
        chunks_.push_back(std::make_unique<char[]>(size));
        free_ = chunks_.back().get();
        left_ = size;
    }
    std::memcpy(free_, text.data(), text.size());
    std::string_view stored(free_, text.size());
    free_ += text.size();
    left_ -= text.size();
    return stored;
}

namespace {

template <class Record, class Key>
void sortBy(std::vector<Record>& records, Key key)
{
    std::stable_sort(records.begin(), records.end(),
                     [&key](const Record& a, const Record& b) { return key(a) < key(b); });
}

}  // namespace

void TemplateDatasets::finish()
{
    // formTemplate, descriptionPart and referenceList are not sorted here and keep document order.
    sortBy(descriptionTable, [](const DescriptionTableRecord& r) { return r.ORDER_DTABLE; });
    sortBy(descriptionRow, [](const DescriptionRowRecord& r) { return std::tuple(r.ID_DTABLE, r.NUMBER_DROW); });
    sortBy(descriptionGraphP,
           [](const DescriptionGraphPRecord& r) { return std::tuple(r.ID_DTABLE, r.LVL, r.NUMBER_DGP); });
    sortBy(descriptionGraphCell,
           [](const DescriptionGraphCellRecord& r) { return std::tuple(r.ID_DTABLE, r.ID_DROW, r.ID_DGP, r.ID_REF); });
    sortBy(reference, [](const ReferenceRecord& r) { return r.ID_REF; });
    sortBy(uomList, [](const UOMRecord& r) { return r.ID_UOM; });
    sortBy(uomByReference, [](const UOMByReferenceRecord& r) { return r.ID_REF; });
    sortBy(periodType, [](const PeriodTypeRecord& r) { return r.ID_PT; });
    sortBy(period, [](const PeriodRecord& r) { return std::tuple(r.ID_PT, r.ID_P); });

    tableById.build(descriptionTable, &DescriptionTableRecord::ID_DTABLE);
    rowById.build(descriptionRow, &DescriptionRowRecord::ID_DROW);
    graphById.build(descriptionGraphP, &DescriptionGraphPRecord::ID_DGP);
    referenceById.build(reference, &ReferenceRecord::ID_REF);
    uomById.build(uomList, &UOMRecord::ID_UOM);

    // Cleared first so that a repeated finish() does not duplicate positions. Since reference is
    // already sorted, each list's indices come out in ID_REF order.
    referencesByList.clear();
    for (std::size_t i = 0; i < reference.size(); ++i)
        referencesByList[reference[i].ID_REFLST].push_back(static_cast<std::uint32_t>(i));
}

}  // namespace ovidat::templates
