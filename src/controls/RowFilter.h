#pragma once

#include <cstdint>
#include <vector>

#include "controls/FormulaDatasets.h"
#include "controls/ReferenceBranchCache.h"
#include "reports/RowsTable.h"

namespace ovidat::controls {

inline constexpr const char* kFilterRowMissing = "В списке строк не найдена строка, указанная в фильтре";

// One rule of a row filter. UnaryOper: 0 includes the row or position, 1 a position's
// branch, 2 excludes a position, 3 excludes a branch.
struct TFilterRow {
    std::int64_t IdDTable = -1;
    std::int64_t IdDRow = -1;
    std::int64_t IdRefLst = -1;
    std::int64_t IdRef = -1;
    std::int32_t UnaryOper = 0;
    TCashRefRecord Branch;  // numbers of IdRef in its list (none without position)

    bool sameRule(const TFilterRow& other) const
    {
        return IdDTable == other.IdDTable && IdDRow == other.IdDRow && IdRefLst == other.IdRefLst &&
               IdRef == other.IdRef && UnaryOper == other.UnaryOper;
    }
};

// The row filter of a row formula, built from its FormulaFilter records.
class RowFilter {
public:
    // Raises Error kFilterRowMissing for a record without position whose row is not in its
    // table, and the branch-numbering errors of the cache.
    RowFilter(const std::vector<FormulaFilterRecord>& records, const templates::TemplateDatasets& data,
              ReferenceBranchCache& branches);

    // Whether the report row passes the filter.
    bool passes(const reports::ReportRow& row) const;
    const std::vector<TFilterRow>& rules() const { return rules_; }

private:
    void add(TFilterRow rule);
    bool passesPosition(std::int64_t table, std::int64_t row, std::int64_t list, std::int64_t position) const;
    bool outsideIncludedBranches(const TFilterRow& exclusion, std::int64_t table, std::int64_t row) const;

    const templates::TemplateDatasets& data_;
    ReferenceBranchCache& branches_;
    std::vector<TFilterRow> rules_;
};

}  // namespace ovidat::controls
