#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "templates/TemplateDatasets.h"

namespace ovidat::reports {

// What the input table takes from the template for the table it shows, with the
// lookups every cell needs (dead cells, positions, units allowed per position).
class TInputTableTemplate {
public:
    TInputTableTemplate(const templates::TemplateDatasets& data, std::int64_t idDTable);

    const templates::TemplateDatasets& data() const { return data_; }
    bool found() const { return table_ != nullptr; }
    // The table's record; an empty record when the template has no such table.
    const templates::DescriptionTableRecord& table() const;
    bool priorityRow() const { return table_ && table_->IS_PRIORITY_ROW == 1; }
    std::int64_t tableUnit() const;
    std::string_view tableFormat() const { return table_ ? table_->FORMAT_UOM : std::string_view(); }
    // Template rows of the table in NUMBER_DROW order.
    const std::vector<const templates::DescriptionRowRecord*>& rows() const { return rows_; }
    const templates::DescriptionRowRecord* row(std::int64_t idDRow) const;

    bool isDeadCell(std::int64_t idDRow, std::int64_t idDgp, std::int64_t idRef) const;

    // Lookups over the whole template.
    const templates::ReferenceRecord* position(std::int64_t idRefList, std::int64_t idRef) const;
    std::int16_t listType(std::int64_t idRefList) const;
    std::string_view unitName(std::int64_t idUom) const;

    struct AllowedUnit {
        std::int64_t IdUOM = -1;
        std::string Format;
        std::string Name;
    };
    // Units allowed for a position, sorted by name (ordinal comparison).
    std::vector<AllowedUnit> allowedUnits(std::int64_t idRefList, std::int64_t idRef) const;

private:
    struct TripleHash {
        std::size_t operator()(const std::array<std::int64_t, 3>& key) const;
    };

    const templates::TemplateDatasets& data_;
    const templates::DescriptionTableRecord* table_ = nullptr;
    std::vector<const templates::DescriptionRowRecord*> rows_;
    std::unordered_set<std::array<std::int64_t, 3>, TripleHash> dead_;
};

// The template value of an identifier field, -1 for an empty one.
inline std::int64_t idOrNone(std::int64_t value)
{
    return templates::isEmpty(value) ? -1 : value;
}

}  // namespace ovidat::reports
