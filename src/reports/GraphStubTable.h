#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Decimal.h"
#include "db/DbTimestamp.h"
#include "reports/ReportFields.h"

namespace ovidat::reports {

// One stub cell of a table of the second kind.
struct GraphStubCell {
    std::int64_t ID_ROWRPT = kNull<std::int64_t>;
    std::int64_t ID_DGS = kNull<std::int64_t>;
    std::int64_t ID_REF = kNull<std::int64_t>;
    std::optional<std::string> VALUE_STRING;
    std::optional<common::Decimal> VALUE_NUMBER;
    std::optional<db::DbTimestamp> VALUE_DATE;
    std::int64_t ID_UOM = kNull<std::int64_t>;
};

// The stub cells of the open report (dataset GraphStubTable). Cleared when a report
// is opened; never written to the report document.
class GraphStubTable {
public:
    void clear() { records_.clear(); }
    std::size_t size() const { return records_.size(); }
    const std::vector<GraphStubCell>& records() const { return records_; }
    GraphStubCell& operator[](std::size_t position) { return records_.at(position); }

    // A new record that belongs to the current report row; returns its position.
    std::size_t GraphStubTableNewRecord(std::int64_t currentIdRowRpt)
    {
        GraphStubCell cell;
        cell.ID_ROWRPT = currentIdRowRpt;
        records_.push_back(std::move(cell));
        return records_.size() - 1;
    }

private:
    std::vector<GraphStubCell> records_;
};

}  // namespace ovidat::reports
