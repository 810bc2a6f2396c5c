/*
 * Builds a grid of reporting units by template periods from report rows. The constructor counts
 * and drops reports of periods not shown, then appends units known only from the reports. It then
 * gives each cell the report with the latest DATE_RPTI and counts cells by state. TemplatePeriods
 * selects and orders the columns. LoadOfficeOverview reads the unit list and the latest report
 * states and passes them to the constructor.
 */
#include "workflow/OfficeOverview.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "access/AccessContext.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "templates/TemplateDatasets.h"
#include "workflow/ReportStates.h"

namespace ovidat::workflow {
namespace {

// The database compares unit codes without trailing blanks; so does the overview.
std::string_view unitKey(std::string_view code)
{
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    // For example "01  " gives "01".
    return code;
}

auto stampKey(const db::DbTimestamp& t)
{
    // Tuples compare field by field, year first, so the order is chronological.
    return std::tie(t.year, t.month, t.day, t.hours, t.minutes, t.seconds, t.fractions);
}

}  // namespace

OfficeOverview::OfficeOverview(std::vector<OverviewUnit> units, std::vector<OverviewPeriod> periods,
                               std::vector<reports::ReportVersionRow> reports)
    : units_(std::move(units)), periods_(std::move(periods)), reports_(std::move(reports))
{
    std::unordered_map<std::string_view, std::size_t> rowOf;
    std::unordered_map<std::int64_t, std::size_t> columnOf;
    // With duplicate ID_P the first column is kept.
    for (std::size_t i = 0; i < periods_.size(); ++i) columnOf.try_emplace(periods_[i].ID_P, i);
    // Reports of periods that are not shown are counted, not placed.
    std::erase_if(reports_, [&](const reports::ReportVersionRow& report) {
        const bool shown = columnOf.contains(report.ID_P);
        if (!shown) ++otherPeriods_;
        return !shown;
    });
    // Unit keys point into units_, which grows: reserve first so they stay put.
    units_.reserve(units_.size() + reports_.size());
    // Unit codes that are equal after trimming share the first such row.
    for (std::size_t i = 0; i < units_.size(); ++i) rowOf.try_emplace(unitKey(units_[i].CODE_ESN), i);
    for (const auto& report : reports_) {
        if (rowOf.contains(unitKey(report.CODE_ESN))) continue;
        // Each new unit takes the report's code and name, in report order, once.
        units_.push_back({report.CODE_ESN, report.NAME});
        rowOf.emplace(unitKey(units_.back().CODE_ESN), units_.size() - 1);
    }
    // Cells are row-major: with 3 periods, unit 2 and period 1 sit at index 2*3+1 = 7.
    cells_.assign(units_.size() * periods_.size(), OverviewCell{});
    for (const auto& report : reports_) {
        OverviewCell& cell = cells_[rowOf.at(unitKey(report.CODE_ESN)) * periods_.size() + columnOf.at(report.ID_P)];
        ++cell.reports;
        // The comparison is strict, so of two equal stamps the report listed first is kept.
        if (cell.latest == nullptr || stampKey(cell.latest->DATE_RPTI) < stampKey(report.DATE_RPTI)) {
            cell.latest = &report;
            cell.state = report.STATE;
        }
    }
    for (const OverviewCell& cell : cells_) {
        // kNoReport and any state outside 0..5 are both counted at index kStates.
        const bool known = cell.state >= 0 && cell.state < kStates;
        ++counts_[known ? static_cast<std::size_t>(cell.state) : kStates];
    }
}

std::vector<OverviewPeriod> TemplatePeriods(const templates::TemplateDatasets& data, std::int64_t idPt)
{
    std::vector<const templates::PeriodRecord*> chosen;
    for (const auto& period : data.period) {
        // An idPt of -1 selects every period.
        if (idPt == -1 || period.ID_PT == idPt) chosen.push_back(&period);
    }
    // By beginning, then end (cumulative periods share their beginning); empty dates first.
    const auto key = [](const templates::PeriodRecord* p) {
        // false sorts before true, so periods without a valid date come first. Invalid dates are
        // replaced with the default Date so that they compare equal, and ID_P breaks the remaining
        // ties.
        return std::tuple(p->BEGINDATE_P.ok(), p->BEGINDATE_P.ok() ? p->BEGINDATE_P : templates::Date{},
                          p->FINALDATE_P.ok(), p->FINALDATE_P.ok() ? p->FINALDATE_P : templates::Date{}, p->ID_P);
    };
    std::stable_sort(chosen.begin(), chosen.end(), [&](const auto* a, const auto* b) { return key(a) < key(b); });
    std::vector<OverviewPeriod> periods;
    periods.reserve(chosen.size());
    for (const auto* period : chosen) periods.push_back({period->ID_P, period->ID_PT, std::string(period->NAME_P)});
    return periods;
}

OfficeOverview LoadOfficeOverview(db::Transaction& reader, std::int64_t idFt, const templates::TemplateDatasets& data,
                                  std::int64_t idPt)
{
    std::vector<OverviewUnit> units;
    // The scope "all units" of the rights is kept in the unit list but reports no data.
    db::Statement query(reader,
                        "SELECT E.CODE_ESN, E.NAME FROM ESN_LIST E WHERE E.CODE_ESN <> :ALL_UNITS ORDER BY E.CODE_ESN");
    // Rows with the all-units code are excluded from the unit list.
    query.setText("ALL_UNITS", access::kAllUnits);
    auto rows = query.open();
    while (rows.next()) units.push_back({rows.text(0U), rows.text(1U)});
    return OfficeOverview(std::move(units), TemplatePeriods(data, idPt), reports::ReadLatestReportStates(reader, idFt));
}

std::string OverviewStateText(int state)
{
    // Any state other than kNoReport is passed to ReportStateText.
    return state == OverviewCell::kNoReport ? "Нет отчета" : ReportStateText(state);
}

}  // namespace ovidat::workflow
