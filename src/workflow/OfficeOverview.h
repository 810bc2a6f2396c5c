#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "reports/ReportStore.h"

namespace ovidat::templates {
class TemplateDatasets;
}  // namespace ovidat::templates

namespace ovidat::workflow {

// A reporting unit as a row of the overview.
struct OverviewUnit {
    std::string CODE_ESN;
    std::string NAME;
};

// A period of the template as a column of the overview.
struct OverviewPeriod {
    std::int64_t ID_P = -1;
    std::int64_t ID_PT = -1;
    std::string NAME_P;
};

// One unit in one period: the latest version of its reports there (several when the
// template is detailed), or none.
struct OverviewCell {
    static constexpr int kNoReport = -1;
    int state = kNoReport;  // STATE of the latest version, kNoReport when the unit has no report
    int reports = 0;        // reports (detailing positions) of the unit in the period
    const reports::ReportVersionRow* latest = nullptr;
};

// The reports of one template over an office: reporting units (rows) by periods (columns),
// each cell the state of the unit's latest version in that period, with the number of
// cells in each state. Built from the report list's rows (the latest version of every
// report), the units and the periods to show; units that only the reports know are added
// after the listed ones; reports of periods not shown are only counted.
class OfficeOverview {
public:
    // States 0..5 and "no report": the counters' size.
    static constexpr int kStates = 6;

    OfficeOverview(std::vector<OverviewUnit> units, std::vector<OverviewPeriod> periods,
                   std::vector<reports::ReportVersionRow> reports);
    // Cells point into the overview's own reports: moved, never copied.
    OfficeOverview(const OfficeOverview&) = delete;
    OfficeOverview& operator=(const OfficeOverview&) = delete;
    OfficeOverview(OfficeOverview&&) noexcept = default;
    OfficeOverview& operator=(OfficeOverview&&) noexcept = default;

    const std::vector<OverviewUnit>& units() const { return units_; }
    const std::vector<OverviewPeriod>& periods() const { return periods_; }
    const OverviewCell& cell(std::size_t unit, std::size_t period) const { return cells_[unit * periods_.size() + period]; }

    // Cells in state s (0..5) at index s, cells without a report at index kStates.
    const std::array<int, kStates + 1>& counts() const { return counts_; }
    // Reports left out because their period is not among the columns.
    int reportsOfOtherPeriods() const { return otherPeriods_; }

private:
    void place(const reports::ReportVersionRow& report);

    std::vector<OverviewUnit> units_;
    std::vector<OverviewPeriod> periods_;
    std::vector<reports::ReportVersionRow> reports_;
    std::vector<OverviewCell> cells_;
    std::array<int, kStates + 1> counts_{};
    int otherPeriods_ = 0;
};

// The template's periods, those of one period type only unless idPt is -1, earliest first.
std::vector<OverviewPeriod> TemplatePeriods(const templates::TemplateDatasets& data, std::int64_t idPt = -1);

// The overview of one template from the database: every unit of the unit list, the
// template's periods (of one period type unless idPt is -1) and the latest version of
// each of its reports.
OfficeOverview LoadOfficeOverview(db::Transaction& reader, std::int64_t idFt, const templates::TemplateDatasets& data,
                                  std::int64_t idPt = -1);

// "Формирование", ... "Не принят", or "Нет отчета" for OverviewCell::kNoReport.
std::string OverviewStateText(int state);

}  // namespace ovidat::workflow
