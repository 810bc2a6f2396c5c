#pragma once

#include <cstddef>
#include <cstdint>

namespace ovidat::templates {

// What the template checks read of one report row.
struct ReportRowInfo {
    std::int64_t ID_ROWRPT = -1;
    std::int64_t ID_DROW = -1;
    std::int64_t ID_DTABLE = -1;
    std::int32_t TYPE_ROW = -1;
    std::int64_t ID_REF = -1;  // -1: no position
    std::int64_t ID_UOM = -1;  // -1: no unit
};

// The rows of the current report, as the template checks see them.
class IReportRowSource {
public:
    virtual ~IReportRowSource() = default;
    virtual std::size_t rowCount() const = 0;
    virtual ReportRowInfo row(std::size_t index) const = 0;
};

}  // namespace ovidat::templates
