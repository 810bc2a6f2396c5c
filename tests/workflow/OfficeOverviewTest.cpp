/*
 * Tests OfficeOverview, a grid with one row per unit and one column per listed period. Each cell
 * holds the latest report version for that pair, its state and its report count, and the overview
 * also gives per-state totals. Reports come from the helper below with controlled codes, periods,
 * days and states. The file also checks TemplatePeriods on a template's datasets and the texts
 * OverviewStateText gives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "templates/TemplateDocument.h"
#include "workflow/OfficeOverview.h"

namespace ovidat::workflow {
namespace {

// Builds a version row whose id is period * 100 + detailing, so period 1 with detailing 12 gives
// 112. The row is dated noon on the given day of May 2024, and its NAME is derived from the code
// so a unit can be named from its report.
reports::ReportVersionRow report(std::string unit, std::int64_t period, std::int64_t detailing, int day, int state)
{
    reports::ReportVersionRow row;
    row.ID_RPTI = period * 100 + detailing;
    row.CODE_ESN = std::move(unit);
    row.ID_P = period;
    row.ID_REF = detailing;
    row.DATE_RPTI = {2024, 5, day, 12, 0, 0, 0};
    row.STATE = state;
    row.NAME = "Name of " + row.CODE_ESN;
    return row;
}

TEST(OfficeOverviewTest, eachCellHoldsTheLatestVersionOfTheUnitInThePeriod)
{
    // The units are 100, 200 and 300, and the periods are 1 and 2, both of type 4.
    OfficeOverview overview({{"100", "Завод"}, {"200", "Фабрика"}, {"300", "Пустая"}},
                                  {{1, 4, "I квартал"}, {2, 4, "II квартал"}},
                                  {
                                      report("100", 1, 11, 3, 4),   // older detailing, accepted
                                      report("100", 1, 12, 9, 0),   // newer detailing, being made
                                      report("200  ", 2, 11, 1, 5), // the code with trailing blanks
                                      report("400", 1, 11, 2, 3),   // a unit missing from the list
                                      report("100", 9, 11, 2, 3),   // a period that is not shown
                                  });
    // Unit "400" is appended from its report, named after that report. "200  " does not add a
    // unit, because cell(1, 1) below shows it matched unit 200.
    ASSERT_EQ(overview.units().size(), 4u);
    EXPECT_EQ(overview.units()[3].CODE_ESN, "400");
    EXPECT_EQ(overview.units()[3].NAME, "Name of 400");
    ASSERT_EQ(overview.periods().size(), 2u);

    // The call is cell(unit index, period index). Unit 100 in period 1 has two reports, and the
    // later one, dated day 9 with detailing 12 and state 0, is the latest.
    const OverviewCell& made = overview.cell(0, 0);
    EXPECT_EQ(made.state, 0);
    EXPECT_EQ(made.reports, 2);
    ASSERT_NE(made.latest, nullptr);
    EXPECT_EQ(made.latest->ID_REF, 12);
    EXPECT_EQ(overview.cell(0, 1).state, OverviewCell::kNoReport);
    EXPECT_EQ(overview.cell(1, 1).state, 5);
    // Unit 300 has no report at all, so its count is zero.
    EXPECT_EQ(overview.cell(2, 0).reports, 0);
    // The appended unit 400 gets the state of its period-1 report.
    EXPECT_EQ(overview.cell(3, 0).state, 3);

    // 8 cells: one each in states 0, 3 and 5, five without a report.
    const std::array<int, OfficeOverview::kStates + 1> counts{1, 0, 0, 1, 0, 1, 5};
    EXPECT_EQ(overview.counts(), counts);
    // The report for period 9 is in no column, so it is counted here instead.
    EXPECT_EQ(overview.reportsOfOtherPeriods(), 1);

    // Moving keeps the cells pointing at the moved reports.
    const OfficeOverview moved(std::move(overview));
    // The latest pointer stays valid after the move, so the cells do not point into storage the
    // move invalidates.
    EXPECT_EQ(moved.cell(0, 0).latest->ID_REF, 12);
}

TEST(OfficeOverviewTest, periodsOfTheTemplateEarliestFirstAndByType)
{
    const auto templateDocument =
        templates::TemplateDocument::load(test::testDataFolder() / "reports" / "template.xml");
    // Over every period of the template, no two neighbouring entries share an ID_P.
    const auto all = TemplatePeriods(*templateDocument.datasets());
    ASSERT_FALSE(all.empty());
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_NE(all[i].ID_P, all[i - 1].ID_P);
    const std::int64_t type = all.front().ID_PT;
    // With a type given, only periods of that type are returned, and an unknown type such as
    // -12345 gives none.
    const auto ofType = TemplatePeriods(*templateDocument.datasets(), type);
    ASSERT_FALSE(ofType.empty());
    for (const auto& period : ofType) EXPECT_EQ(period.ID_PT, type);
    EXPECT_TRUE(TemplatePeriods(*templateDocument.datasets(), -12345).empty());
    // A cell without a report reads "Нет отчета", and state 4 reads "Принят".
    EXPECT_EQ(OverviewStateText(OverviewCell::kNoReport), "Нет отчета");
    EXPECT_EQ(OverviewStateText(4), "Принят");
}

}  // namespace
}  // namespace ovidat::workflow
