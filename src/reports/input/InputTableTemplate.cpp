/*
 * Builds the template lookups the input table needs for one table id: the table record, the
 * table's rows, and a set of dead cells keyed by row, graph and position. The other lookups search
 * the whole template through its id indexes. The object keeps a reference to the datasets and
 * pointers into their vectors, so the datasets must outlive it and stay where they are.
 */
#include "reports/input/InputTableTemplate.h"

#include <algorithm>

namespace ovidat::reports {

using templates::isEmpty;

std::size_t TInputTableTemplate::TripleHash::operator()(const std::array<std::int64_t, 3>& key) const
{
    std::uint64_t h = 1469598103934665603ULL;
    // The three ids are mixed in order, each XORed in and then multiplied. The final shift folds
    // high bits into the low bits used for buckets.
    for (std::int64_t part : key) h = (h ^ static_cast<std::uint64_t>(part)) * 1099511628211ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

TInputTableTemplate::TInputTableTemplate(const templates::TemplateDatasets& data, std::int64_t idDTable) : data_(data)
{
    const std::uint32_t found = data.tableById.first(idDTable);
    if (found != templates::IdIndex::kNone) table_ = &data.descriptionTable[found];
    // rows_ keeps the order of descriptionRow.
    for (const auto& row : data.descriptionRow)
        if (row.ID_DTABLE == idDTable) rows_.push_back(&row);
    // Dead-cell records with an empty table id apply to every table. Empty ids are stored as -1,
    // so callers must pass -1 for an absent row, graph or position.
    for (const auto& dead : data.descriptionGraphCell)
        if (dead.ID_DTABLE == idDTable || isEmpty(dead.ID_DTABLE))
            dead_.insert({idOrNone(dead.ID_DROW), idOrNone(dead.ID_DGP), idOrNone(dead.ID_REF)});
}

const templates::DescriptionTableRecord& TInputTableTemplate::table() const
{
    // A static default record stands in when the table was not found, so callers always get a
    // reference.
    static const templates::DescriptionTableRecord none;
    return table_ ? *table_ : none;
}

std::int64_t TInputTableTemplate::tableUnit() const
{
    return table_ ? idOrNone(table_->ID_UOM) : -1;
}

const templates::DescriptionRowRecord* TInputTableTemplate::row(std::int64_t idDRow) const
{
    const std::uint32_t found = data_.rowById.first(idDRow);
    return found == templates::IdIndex::kNone ? nullptr : &data_.descriptionRow[found];
}

bool TInputTableTemplate::isDeadCell(std::int64_t idDRow, std::int64_t idDgp, std::int64_t idRef) const
{
    return !dead_.empty() && dead_.contains({idDRow, idDgp, idRef});
}

const templates::ReferenceRecord* TInputTableTemplate::position(std::int64_t idRefList, std::int64_t idRef) const
{
    // referenceById can chain several records under one id; the first one in the requested list
    // wins.
    for (std::uint32_t i = data_.referenceById.first(idRef); i != templates::IdIndex::kNone;
         i = data_.referenceById.next(i))
        if (data_.reference[i].ID_REFLST == idRefList) return &data_.reference[i];
    return nullptr;
}

std::int16_t TInputTableTemplate::listType(std::int64_t idRefList) const
{
    // An unknown list and a list with an empty type both give 255.
    for (const auto& list : data_.referenceList)
        if (list.ID_REFLST == idRefList) return isEmpty(list.TYPE_REFLST) ? std::int16_t{255} : list.TYPE_REFLST;
    return 255;
}

std::string_view TInputTableTemplate::unitName(std::int64_t idUom) const
{
    const std::uint32_t found = data_.uomById.first(idUom);
    return found == templates::IdIndex::kNone ? std::string_view() : data_.uomList[found].NAME_UOM;
}

std::vector<TInputTableTemplate::AllowedUnit> TInputTableTemplate::allowedUnits(std::int64_t idRefList,
                                                                                std::int64_t idRef) const
{
    std::vector<AllowedUnit> units;
    // lower_bound requires uomByReference to be sorted by ID_REF; the loop then walks the run of
    // equal ID_REF. Records of other lists and records with an empty unit are skipped.
    const auto first = std::lower_bound(data_.uomByReference.begin(), data_.uomByReference.end(), idRef,
                                        [](const auto& record, std::int64_t id) { return record.ID_REF < id; });
    for (auto it = first; it != data_.uomByReference.end() && it->ID_REF == idRef; ++it) {
        if (it->ID_REFLST != idRefList || isEmpty(it->ID_UOM)) continue;
        units.push_back({it->ID_UOM, std::string(it->FORMAT_UOM), std::string(unitName(it->ID_UOM))});
    }
    std::stable_sort(units.begin(), units.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    return units;
}

}  // namespace ovidat::reports
