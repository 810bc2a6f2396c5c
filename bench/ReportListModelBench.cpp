/*
 * Benchmarks loading the report grid. ReportListModelLoad puts synthetic rows straight into a
 * ReportListModel behind a ColumnFilterProxyModel. The database cases share one ReportsDatabase,
 * built on first use and seeded once with 60,000 reports; they time the store's latest-version
 * query, that query plus the model load, and the office overview read with a walk over all its
 * cells. In both proxy cases the sort role and descending Changed order are set before the model
 * gets its rows, so the timed load includes that sort. Each timed loop ends by passing model or
 * proxy data to DoNotOptimize, so the work stays in the measured code.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "BenchSupport.h"
#include "access/AccessContext.h"
#include "access/AccessRights.h"
#include "app/ExceptionHandling.h"
#include "platform/SessionState.h"
#include "db/DatabaseService.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"
#include "models/ColumnFilterProxyModel.h"
#include "models/OfficeOverviewModel.h"
#include "models/ReportListModel.h"
#include "reports/ReportStore.h"
#include "reports/TemplateList.h"
#include "templates/TemplateDatasets.h"
#include "workflow/OfficeOverview.h"

namespace {

using ovidat::models::ReportListModel;

// Builds count rows whose fields cycle: codes and names repeat every 5,000 units, periods run over
// 12 identifiers from 20240, detailing over 7 from 2100, and states over 0..5, while ID_RPTI stays
// unique from 1. For i = 61 this gives period 20241, detailing 2105 and a time stamp of {2024, 2,
// 6, 13, 1, 1, 0}.
std::vector<ovidat::reports::ReportVersionRow> reportRows(int count)
{
    std::vector<ovidat::reports::ReportVersionRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ovidat::reports::ReportVersionRow row;
        row.ID_RPTI = 1 + i;
        row.CODE_ESN = std::to_string(100000000000LL + i % 5000);
        row.NAME = "Открытое акционерное общество \"Предприятие " + std::to_string(i % 5000) + "\"";
        row.ID_P = 20240 + i % 12;
        row.ID_FT = 7;
        row.ID_REF = 2100 + i % 7;
        row.DATE_RPTI = {2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i / 60) % 60, 0};
        // Only rows whose index divides by 3 get a send time; the others leave DATE_SEND unset, so
        // the model sees both kinds.
        if (i % 3 == 0) row.DATE_SEND = ovidat::db::DbTimestamp{2024, 12, 1 + i % 28, 10, 0, 0, 0};
        row.STATE = i % 6;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Names the 12 periods and 7 detailing positions that reportRows produces, so every ID_P and
// ID_REF of those rows has a name.
ovidat::reports::TemplateNames names()
{
    ovidat::reports::TemplateNames result;
    for (int p = 0; p < 12; ++p) result.addPeriod(20240 + p, "Период " + std::to_string(p + 1) + " 2024");
    result.setDetailingList(2001);
    for (int r = 0; r < 7; ++r) result.addDetailing(2100 + r, "Область " + std::to_string(r));
    return result;
}

// 50,000 reports into the report grid's model behind its filter, sorted by the time stamp
// as the grid shows them at first (target: under 300 ms). Argument 1 groups by state.
void ReportListModelLoad(benchmark::State& state)
{
    const auto rows = reportRows(static_cast<int>(state.range(0)));
    const auto templateNames = names();
    // With range(1) at 0, -1 is passed as the group column instead of State.
    const int groupColumn = state.range(1) != 0 ? ReportListModel::State : -1;
    for (auto _ : state) {
        // Model and proxy are rebuilt in each iteration, so every pass times a fresh load into an
        // already sorted proxy, as the grid does on first display.
        ReportListModel model;
        ovidat::models::ColumnFilterProxyModel proxy;
        proxy.setSortRole(ReportListModel::SortRole);
        proxy.setSourceModel(&model);
        proxy.sort(ReportListModel::Changed, Qt::DescendingOrder);
        model.setGroupColumn(groupColumn);
        model.setReports(rows, templateNames, false);
        // Reading the top cell goes through the proxy's sorted mapping, and DoNotOptimize keeps
        // the result live.
        benchmark::DoNotOptimize(proxy.index(0, 0).data());
    }
}
// Two runs of 50,000 rows: the first ungrouped, the second grouped by state.
BENCHMARK(ReportListModelLoad)->Args({50000, 0})->Args({50000, 1})->Unit(benchmark::kMillisecond);

// 500 units, template 7 with 50,000 reports (100 per unit: 12 periods x detailing
// positions), each with an older version too, and 10,000 reports of another template.
constexpr const char* kSeedSql = R"(EXECUTE BLOCK AS
DECLARE I INTEGER; DECLARE U INTEGER;
BEGIN
  INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT) VALUES (7, 'T7', 'Template 7');
  INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT) VALUES (8, 'T8', 'Template 8');
  U = 1;
  WHILE (U <= 500) DO BEGIN
    INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES (LPAD(:U, 12, '0'), 'Unit ' || :U);
    U = U + 1;
  END
  I = 0;
  WHILE (I < 60000) DO BEGIN
    INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, STATE, STATUS)
      VALUES (:I + 1, LPAD(MOD(:I, 500) + 1, 12, '0'), 20240 + MOD(:I / 500, 12), IIF(:I < 50000, 7, 8),
              DATEADD(:I SECOND TO TIMESTAMP '2024-01-01 00:00:00'), 2100 + :I / 6000, MOD(:I, 6), 0);
    IF (MOD(:I, 2) = 0) THEN
      INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, STATE, STATUS)
        VALUES (:I + 1, LPAD(MOD(:I, 500) + 1, 12, '0'), 20240 + MOD(:I / 500, 12), IIF(:I < 50000, 7, 8),
                TIMESTAMP '2023-01-01 00:00:00', 2100 + :I / 6000, 0, 0);
    I = I + 1;
  END
END)";

// One embedded database for all cases, removed at exit.
class ReportsDatabase {
public:
    // Creates a unique temporary folder and opens a database file in it through DatabaseService.
    // It then seeds the database in one write transaction, starts the read transaction and loads
    // the template list positioned on template 7. Any failure throws, and because the instance is
    // a function-local static, the exception appears in the first benchmark that calls
    // reportsDatabase().
    ReportsDatabase()
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is a mutable string passed
        // through data(), and the result is read back from it.
        auto pattern = (std::filesystem::temp_directory_path() / "ovidat-report-list-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        settings_.name = (folder_ / "Ovidat.fdb").string();
        service_ = std::make_unique<ovidat::db::DatabaseService>(
            database_, read_, settings_, ui_, dialog_,
            ovidat::db::DatabaseEnvironment{folder_.string(), folder_.string(), "x", folder_.string()},
            [](const std::exception& e, bool) { return std::string(e.what()); });
        if (!service_->OpenDatabase()) throw std::runtime_error("the database was not created");
        // The whole seed is one EXECUTE BLOCK. It is committed before the read transaction is
        // started below.
        ovidat::db::Transaction seed(database_, ovidat::db::kWriteTransactionParams);
        seed.start();
        database_.executeImmediate(seed, kSeedSql);
        seed.commit();
        session_.FIsPersonalMode = true;
        // OpenDatabase is handed read_ and may leave it active, so it is started only when it is
        // not.
        if (!read_.isActive()) read_.start();
        templates_.RefreshLocalFTList(read_, false);
        // Template 7 is the one whose 50,000 reports the store benchmarks check for.
        templates_.locate(7);
    }
    // The database is closed before remove_all, so the file is released before its folder is
    // deleted.
    ~ReportsDatabase()
    {
        service_->CloseDataBase();
        std::filesystem::remove_all(folder_);
    }

    ovidat::reports::ReportStore& store() { return store_; }
    ovidat::db::Transaction& reader() { return read_; }

private:
    std::filesystem::path folder_;
    ovidat::bench::BenchSettings settings_;
    ovidat::bench::SilentInteraction ui_;
    ovidat::bench::NoDialog dialog_;
    ovidat::db::FirebirdConnection database_;
    // Members are constructed in declaration order. The transactions take database_, and context_,
    // rights_ and store_ take members declared above them, so moving these lines would hand out
    // references to objects not yet built.
    ovidat::db::Transaction read_{database_, ovidat::db::kReadTransactionParams};
    ovidat::db::Transaction write_{database_, ovidat::db::kWriteTransactionParams};
    // Built in the constructor body, after every member it refers to exists.
    std::unique_ptr<ovidat::db::DatabaseService> service_;
    ovidat::platform::SessionState session_;
    ovidat::app::ExceptionHandler handler_{ui_};
    ovidat::access::AccessContext context_{database_, read_, write_, session_, ui_, handler_};
    ovidat::access::AccessRights rights_{context_};
    ovidat::reports::TemplateList templates_;
    ovidat::reports::ReportStore store_{context_, rights_, templates_};
};

// The seed runs once, on the first database benchmark; the destructor removes the folder at
// program exit.
ReportsDatabase& reportsDatabase()
{
    static ReportsDatabase database;
    return database;
}

// Selecting a template with 50,000 reports: the report list query (the latest version of
// each report) and the model load behind the grid's sorting filter.
void ReportListQueryAndLoad(benchmark::State& state)
{
    auto& database = reportsDatabase();
    const auto templateNames = names();
    // An untimed refresh checks the seed. Template 7 has 50,000 reports, and 25,000 of them also
    // have an older 2023 version, so the latest versions of template 7 number exactly 50,000. Any
    // other count skips the case before timing.
    database.store().RefreshReportList(false);
    if (database.store().reports().size() != 50000) {
        state.SkipWithError("unexpected report count");
        return;
    }
    for (auto _ : state) {
        database.store().RefreshReportList(true);
        ReportListModel model;
        ovidat::models::ColumnFilterProxyModel proxy;
        proxy.setSortRole(ReportListModel::SortRole);
        proxy.setSourceModel(&model);
        proxy.sort(ReportListModel::Changed, Qt::DescendingOrder);
        model.setReports(database.store().reports(), templateNames, true);
        benchmark::DoNotOptimize(proxy.index(0, 0).data());
    }
}
BENCHMARK(ReportListQueryAndLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// The report list query of the store alone.
void ReportListQuery(benchmark::State& state)
{
    auto& database = reportsDatabase();
    for (auto _ : state) {
        database.store().RefreshReportList(true);
        benchmark::DoNotOptimize(database.store().reports().data());
    }
    // The count is checked after the loop, so a wrong count still shows the timings but marks the
    // run as an error.
    if (database.store().reports().size() != 50000) state.SkipWithError("unexpected report count");
}
BENCHMARK(ReportListQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

// The office overview of template 7: 500 units by 24 monthly periods (12 of them with
// reports, 50,000 latest versions over 7 detailing positions), read from the database,
// put into its model and every cell's text and state read as the grid paints them
// (target: under 300 ms).
void OfficeOverviewLoad(benchmark::State& state)
{
    auto& database = reportsDatabase();
    // Reserving exactly 24 means no push_back reallocates, so earlier strings stay where the
    // period records point.
    std::vector<std::string> periodNames;
    periodNames.reserve(24);  // the records view these texts
    ovidat::templates::TemplateDatasets periods;
    for (int p = 0; p < 24; ++p) {
        periodNames.push_back("Месяц " + std::to_string(p + 1));
        ovidat::templates::PeriodRecord period;
        period.ID_P = 20240 + p;
        period.ID_PT = 1;
        period.NAME_P = periodNames.back();
        // p / 12 advances the year and p % 12 the month: p = 13 gives 2025-02-01. Identifiers
        // 20240..20263 cover the seeded periods 20240..20251, and the later 12 have no reports.
        period.BEGINDATE_P = std::chrono::year{2024 + p / 12} / (1 + p % 12) / 1;
        periods.period.push_back(period);
    }
    std::size_t cells = 0;
    for (auto _ : state) {
        ovidat::models::OfficeOverviewModel model;
        model.setOverview(ovidat::workflow::LoadOfficeOverview(database.reader(), 7, periods, -1));
        // Reset in every pass, so the check after the loop sees the count of the last pass only.
        cells = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                const QModelIndex index = model.index(row, column);
                benchmark::DoNotOptimize(index.data());
                benchmark::DoNotOptimize(index.data(ovidat::models::OfficeOverviewModel::StateRole));
                ++cells;
            }
        }
    }
    // The 500 seeded units and whatever unit a new database brings, by 24 periods.
    if (cells < 500 * 24 || cells % 24 != 0) state.SkipWithError("unexpected cell count");
    // The cell count of one pass is shown next to the timing.
    state.counters["cells"] = static_cast<double>(cells);
}
// Five iterations, each a full database read and cell walk.
BENCHMARK(OfficeOverviewLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
