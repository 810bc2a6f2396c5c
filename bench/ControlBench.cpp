// A control run over a large generated report: 10 tables of 10 value graphs, 100,000
// non-zero cells (90,000 in fixed rows, 10,000 in a reference block over a list of
// 10,000 positions) and 1,000 formulas of every kind. The run (index, automatic control,
// formulas, protocol) must take well under a second.
//
// With OVIDAT_CONTROL_BENCH_REPORT set to a file name, the generated report document is
// written there as well (to compare with a plain XML parse of the same text).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/XPath.h"
#include "controls/ControlRun.h"
#include "controls/FormulaCompiler.h"
#include "controls/LiveControl.h"
#include "controls/MandatoryControl.h"
#include "reports/ReportDocument.h"

namespace {

using namespace ovidat;

constexpr int kTables = 10;
constexpr int kGraphs = 10;
constexpr int kFixedRows = 1000;     // per table of tables 1..9
constexpr int kGroups = 100;         // positions with children
constexpr int kLeavesPerGroup = 99;  // 100 + 9,900 = 10,000 positions
constexpr int kReportedGroups = 10;  // groups whose leaves the report fills
constexpr int kFullTotalGroups = 5;  // groups of complete total among them
constexpr std::int64_t kUnit = 1;

std::string n(std::int64_t value)
{
    return std::to_string(value);
}

std::int64_t tableId(int t)
{
    return 100 + t;
}
std::int64_t graphId(int t, int g)
{
    return t * 1000 + g;
}
std::int64_t rowId(int t, int code)
{
    return t * 100000 + code;
}
std::int64_t groupId(int group)
{
    return 1000000 + group * 100;
}
std::int64_t leafId(int group, int leaf)
{
    return groupId(group) + leaf + 1;
}
std::string groupCode(int group)
{
    return "G" + n(100 + group);
}
std::string leafCode(int group, int leaf)
{
    return groupCode(group) + "." + n(100 + leaf);
}

std::string tableXml(int t)
{
    std::string xml =
        "<row ID_DTABLE=\"" + n(tableId(t)) + "\" NUMBER_DTABLE=\"" + n(t) + "\" NAME_DTABLE=\"Таблица " + n(t) +
        "\" ORDER_DTABLE=\"" + n(t) + "\" ID_UOM=\"" + n(kUnit) +
        "\" FORMAT_UOM=\"15.2\" IS_PRIORITY_ROW=\"0\" HEIGHT_HEADER=\"40\" NAME_HEADER_GRAPH=\"Показатель\" "
        "WIDTH_COL_CODE=\"40\" WIDTH_COL_NAME=\"200\" WIDTH_COL_UOM=\"80\"><GRAPH_PROGRAPH>";
    for (int g = 1; g <= kGraphs; ++g)
        xml += "<row ID_DGP=\"" + n(graphId(t, g)) + "\" NUMBER_DGP=\"" + n(g) + "\" NAME_DGP=\"Графа " + n(g) +
               "\" ISLEAF=\"1\" LVL=\"1\"/>";
    xml += "</GRAPH_PROGRAPH><ROW_IN_TABLE>";
    if (t < kTables) {
        for (int code = 100; code < 100 + kFixedRows; ++code)
            xml += "<row ID_DROW=\"" + n(rowId(t, code)) + "\" CODE_DROW=\"" + n(code) + "\" NUMBER_DROW=\"" +
                   n(code - 99) + "\" NAME_DROW=\"Строка " + n(code) + "\" TYPE_ROW=\"1\" IS_FILL_FULL_RESULT=\"0\"/>";
    } else {
        xml += "<row ID_DROW=\"" + n(rowId(t, 500)) +
               "\" CODE_DROW=\"500\" NUMBER_DROW=\"1\" NAME_DROW=\"Продукция по видам\" TYPE_ROW=\"3\" "
               "ID_REFLST=\"1\" IS_FILL_FULL_RESULT=\"1\"/>";
    }
    return xml + "</ROW_IN_TABLE></row>";
}

std::string templateXml()
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><TEMPLATE_ROOT><TEMPLATE_GSN>)"
                      R"(<DESCRIPTION ID_FT="1" INDEX_FT="1-бенч" NAME_FT="Большой отчет" OKUD_FT="1" ID_ESNT="1" )"
                      R"(ID_PT="4" IS_HAVE_DETAIL="0" INDEX_TEMPLATE="1-бенч" VER_NUMBER="1"/>)"
                      R"(<PARTS><row ID_DPART="1" NUMBER_DPART="1" NAME_DPART="Раздел"><TABLES>)";
    for (int t = 1; t <= kTables; ++t) xml += tableXml(t);
    xml += R"(</TABLES></row></PARTS><REFERENCES><row ID_REFLST="1" NAME_REFLST="Виды" TYPE_REFLST="1">)"
           "<REFERENCE_POSITIONS>";
    for (int group = 0; group < kGroups; ++group) {
        xml += "<row ID_REF=\"" + n(groupId(group)) + "\" CODE_REF=\"" + groupCode(group) + "\" NAME_REF=\"Группа " +
               n(group) + "\" IS_FULL_RESULT=\"" + (group < kFullTotalGroups ? "1" : "0") + "\" ISLEAF=\"0\"/>";
        for (int leaf = 0; leaf < kLeavesPerGroup; ++leaf)
            xml += "<row ID_REF=\"" + n(leafId(group, leaf)) + "\" ID_PARENT_REF=\"" + n(groupId(group)) +
                   "\" CODE_REF=\"" + leafCode(group, leaf) + "\" NAME_REF=\"Вид " + n(leaf) + "\" ISLEAF=\"1\"/>";
    }
    xml += R"(</REFERENCE_POSITIONS></row></REFERENCES><UNIT_OF_MEASURE>)"
           R"(<row ID_UOM="1" CODE_UOM="384" NAME_UOM="тысяча рублей"/></UNIT_OF_MEASURE>)"
           R"(<PERIOD_TYPE ID_PT="4" NAME_PT="Квартальная"><PERIOD ID_P="1" NAME_P="I квартал 2024" )"
           R"(BEGINDATE_P="20240101" FINALDATE_P="20240331" IS_LONG_TIME_STORE="0"/></PERIOD_TYPE>)"
           R"(</TEMPLATE_GSN><FORMULA_ROOT/></TEMPLATE_ROOT>)";
    return xml;
}

// Graph g of a row holds base + (11 - g) * 7.25, so that graph 1 is the largest and the
// checks below hold but for a few formulas written to fail.
std::string cellValue(std::int64_t base, int g)
{
    const std::int64_t quarters = base * 4 + (11 - g) * 29;
    return n(quarters / 4) + (quarters % 4 == 0 ? "" : quarters % 4 == 1 ? ".25" : quarters % 4 == 2 ? ".5" : ".75");
}

void appendCells(std::string& xml, std::int64_t row, std::int64_t base, int t)
{
    for (int g = 1; g <= kGraphs; ++g)
        xml += "<row ID_ROWRPT=\"" + n(row) + "\" ID_DGP=\"" + n(graphId(t, g)) + "\" ID_UOM=\"" + n(kUnit) +
               "\" VALUE_GCELL=\"" + cellValue(base, g) + "\"/>";
}

std::string reportXml()
{
    std::string rows;
    std::string cells;
    std::int64_t next = 1;
    for (int t = 1; t < kTables; ++t) {
        for (int code = 100; code < 100 + kFixedRows; ++code) {
            rows += "<row ID_ROWRPT=\"" + n(next) + "\" ID_DTABLE=\"" + n(tableId(t)) + "\" ID_UOM=\"" + n(kUnit) +
                    "\" ID_DROW=\"" + n(rowId(t, code)) + "\" TYPE_ROW=\"1\"/>";
            appendCells(cells, next++, code * 10 + t, t);
        }
    }
    for (int group = 0; group < kReportedGroups; ++group) {
        // A group's own value is the sum of its leaves, graph by graph.
        const std::int64_t groupRow = next++;
        rows += "<row ID_REF=\"" + n(groupId(group)) + "\" ID_REFLST=\"1\" ID_ROWRPT=\"" + n(groupRow) +
                "\" ID_DTABLE=\"" + n(tableId(kTables)) + "\" NUMBER_ROW=\"1\" ID_DROW=\"" + n(rowId(kTables, 500)) +
                "\" TYPE_ROW=\"3\"/>";
        for (int g = 1; g <= kGraphs; ++g) {
            std::int64_t quarters = 0;
            for (int leaf = 0; leaf < kLeavesPerGroup; ++leaf) quarters += (leaf + 1) * 4 + (11 - g) * 29;
            const std::string whole = n(quarters / 4);
            const std::string part = quarters % 4 == 0   ? ""
                                     : quarters % 4 == 1 ? ".25"
                                     : quarters % 4 == 2 ? ".5"
                                                         : ".75";
            cells += "<row ID_ROWRPT=\"" + n(groupRow) + "\" ID_DGP=\"" + n(graphId(kTables, g)) + "\" ID_UOM=\"" +
                     n(kUnit) + "\" VALUE_GCELL=\"" + whole + part + "\"/>";
        }
        for (int leaf = 0; leaf < kLeavesPerGroup; ++leaf) {
            rows += "<row ID_REF=\"" + n(leafId(group, leaf)) + "\" ID_REFLST=\"1\" ID_ROWRPT=\"" + n(next) +
                    "\" ID_DTABLE=\"" + n(tableId(kTables)) + "\" NUMBER_ROW=\"" + n(leaf + 2) + "\" ID_DROW=\"" +
                    n(rowId(kTables, 500)) + "\" TYPE_ROW=\"3\"/>";
            appendCells(cells, next++, leaf + 1, kTables);
        }
    }
    return R"(<?xml version="1.0" encoding="UTF-8"?><REPORT_ROOT><REPORT><DESCRIPTION APP_VER="1.0.ARM" )"
           R"(DB_VER="5" FT_VER="1" ID_FT="1" ID_P="1" CODE_ESN="123456789012" NAME_ESN=""><USERS NAME="И" )"
           R"(DEPARTMENT="" PHONE="1" EMAIL="e"/></DESCRIPTION><ROW_REPORT>)" +
           rows + "</ROW_REPORT><GRAPH_CELL>" + cells + "</GRAPH_CELL></REPORT></REPORT_ROOT>";
}

// 1,000 formulas: 300 row formulas over the fixed rows, 100 over the reference block (a
// third with a row filter), 400 graph formulas, 200 cell formulas; every 50th fails.
std::string formulaSource()
{
    std::string source;
    int id = 0;
    const auto formula = [&](const std::string& head, const std::string& body) {
        ++id;
        source += "formula " + n(id) + " " + head + " { " + body + " }\n";
    };
    for (int i = 0; i < 300; ++i) {
        const int t = i % (kTables - 1) + 1;
        const int a = i % 4 + 1;
        formula("row table " + n(t),
                i % 50 == 7 ? "check G" + n(a) + " = G" + n(a + 1) + ";"
                            : "check G" + n(a) + " >= G" + n(a + 1) + " + G" + n(a + 3) + " - G" + n(a + 4) + ";");
    }
    for (int i = 0; i < 100; ++i) {
        const std::string filter = i % 3 == 0 ? "filter tree R500['" + groupCode(i % kReportedGroups) + "']; " : "";
        formula("row table " + n(kTables), filter + "check G1 + G2 >= G" + n(i % 8 + 3) + ";");
    }
    for (int i = 0; i < 400; ++i) {
        const int t = i % (kTables - 1) + 1;
        const int code = 100 + i % 97;
        formula("graph table " + n(t), i % 50 == 3
                                           ? "check R" + n(code) + " = R" + n(code + 1) + ";"
                                           : "check R" + n(code + 2) + " + R" + n(code + 1) + " >= R" + n(code) + ";");
    }
    for (int i = 0; i < 200; ++i) {
        const int t = i % (kTables - 1) + 1;
        const std::string cell = "T" + n(t) + ".R" + n(100 + i % 90) + ".G" + n(i % 9 + 1);
        const std::string position = "T" + n(kTables) + ".R500['" + groupCode(i % kReportedGroups) + "'].G1";
        formula("cell", "check round(" + cell + " / 3, 2) * 3 + " + position + " > 0;");
    }
    return source;
}

struct Workload {
    std::shared_ptr<templates::TemplateDocument> templateDocument;
    std::string reportText;
    std::unique_ptr<reports::ReportDatasets> datasets;

    Workload()
    {
        const auto bare = templates::TemplateDocument::parse(templateXml());
        const controls::FormulaCompiler compiler(bare);
        templateDocument = std::make_shared<templates::TemplateDocument>(
            controls::FormulaCompiler::withFormulas(bare, compiler.compile(formulaSource())));
        reportText = reportXml();
        if (const char* file = std::getenv("OVIDAT_CONTROL_BENCH_REPORT")) std::ofstream(file) << reportText;
        datasets = std::make_unique<reports::ReportDatasets>();
        controls::ReportDocumentVersion version(reportText, *templateDocument, {});
        version.LoadReportDataSets(*datasets);
    }
};

const Workload& workload()
{
    static const Workload instance;
    return instance;
}

void BM_ControlRun(benchmark::State& state)
{
    const Workload& w = workload();
    common::XmlDocument protocol;
    for (auto _ : state) {
        reports::GraphCellIndex index;
        controls::ReferenceBranchCache branches;
        controls::ControlRun run(*w.templateDocument, w.datasets->rows(), w.datasets->cells(), index, branches,
                                 controls::ReportVersionInfo{-1, {2024, 4, 1, 12, 0, 0, 0}, "123456789012", 1});
        const bool verdict = run.SaveProtocolToXML(protocol, controls::TControlLevelList{}, false);
        benchmark::DoNotOptimize(verdict);
    }
    state.counters["cells"] = static_cast<double>(w.datasets->cells().size());
    state.counters["violations"] = static_cast<double>(common::XPath::select(protocol, "//TableAndFormula").size());
}
BENCHMARK(BM_ControlRun)->Unit(benchmark::kMillisecond);

// The live control over the same report: built once (every check evaluated, the
// dependency map recorded), then one typed value re-checked. Each iteration types into
// another cell (fixed rows of every table, leaves of the reference block) a value that
// alternates, so every iteration changes the cell and re-evaluates what reads it.
void BM_LiveControlBuild(benchmark::State& state)
{
    const Workload& w = workload();
    std::size_t units = 0;
    std::size_t dependencies = 0;
    for (auto _ : state) {
        controls::LiveControl live(w.templateDocument, w.datasets->rows(), w.datasets->cells(), -1,
                                   controls::TControlLevelList{});
        units = live.UnitCount();
        dependencies = live.DependencyCount();
        benchmark::DoNotOptimize(live.FailureCount());
    }
    state.counters["units"] = static_cast<double>(units);
    state.counters["dependencies"] = static_cast<double>(dependencies);
}
BENCHMARK(BM_LiveControlBuild)->Unit(benchmark::kMillisecond);

void BM_LiveRecheckAfterOneValue(benchmark::State& state)
{
    const Workload& w = workload();
    controls::LiveControl live(w.templateDocument, w.datasets->rows(), w.datasets->cells(), -1,
                               controls::TControlLevelList{});
    const auto& rows = w.datasets->rows();
    std::vector<std::pair<std::int64_t, std::int64_t>> cells;  // (ID_ROWRPT, ID_DGP)
    for (reports::RowsTable::Position p = 0; p < rows.size(); p += 97) {
        const std::int64_t table = rows[p].ID_DTABLE - 100;
        cells.emplace_back(rows[p].ID_ROWRPT, graphId(static_cast<int>(table), static_cast<int>(p % kGraphs) + 1));
    }
    const common::Decimal values[] = {common::Decimal::fromText("123456.25"), common::Decimal::fromText("0"),
                                      common::Decimal::fromText("7")};
    std::size_t i = 0;
    std::size_t evaluations = 0;
    std::size_t worst = 0;
    for (auto _ : state) {
        const auto& [row, graph] = cells[i % cells.size()];
        live.SetCellValue(row, graph, kUnit, values[(i / cells.size()) % 3]);
        evaluations += live.LastEvaluations();
        worst = std::max(worst, live.LastEvaluations());
        ++i;
    }
    state.counters["evaluations/value"] = static_cast<double>(evaluations) / static_cast<double>(std::max<std::size_t>(i, 1));
    state.counters["most evaluations"] = static_cast<double>(worst);
    state.counters["failures"] = static_cast<double>(live.FailureCount());
}
BENCHMARK(BM_LiveRecheckAfterOneValue)->Unit(benchmark::kMicrosecond);

// Reading the report document into the datasets, for comparison.
void BM_ReportLoad(benchmark::State& state)
{
    const Workload& w = workload();
    for (auto _ : state) {
        reports::ReportDatasets datasets;
        controls::ReportDocumentVersion version(w.reportText, *w.templateDocument, {});
        version.LoadReportDataSets(datasets);
        benchmark::DoNotOptimize(datasets.cells().size());
    }
}
BENCHMARK(BM_ReportLoad)->Unit(benchmark::kMillisecond);

}  // namespace
