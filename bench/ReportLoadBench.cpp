// Loading a large report: its stored XML into the report datasets, then the
// graph-cell index that every control run prepares. The generated report has
// 1,000,000 non-zero cells: fixed rows, a free block and a reference block over
// a three-level position tree (so that ancestor cells are added too).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/XmlDocument.h"
#include "reports/GraphCellIndex.h"
#include "reports/ReportDatasets.h"
#include "reports/ReportDocument.h"
#include "templates/TemplateDocument.h"

namespace {

using namespace ovidat;

// Every report row gets one cell per graph. With 1,000 fixed rows, 39,000 free rows and 200 x 10 x
// 30 = 60,000 reference rows, that makes 100,000 rows x 10 graphs = 1,000,000 cells.
constexpr int kGraphs = 10;
constexpr int kFixedRows = 1000;
constexpr int kFreeRows = 39000;
constexpr int kRoots = 200;
constexpr int kMiddles = 10;  // per root
constexpr int kLeaves = 30;   // per middle: 60,000 leaf positions

// Formats one attribute with a leading space: attr("LVL", 1) gives LVL="1" preceded by a space.
std::string attr(const char* name, long long value)
{
    return std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
}

// Ten leaf graphs numbered 1..10 with identifiers firstId..firstId+9. table() passes id * 100, so
// table 101 owns 10100..10109, the same identifiers that Lists::cellsOfRow derives as table * 100
// + g.
std::string graphs(long long firstId)
{
    std::string text = "<GRAPH_PROGRAPH>";
    for (int g = 0; g < kGraphs; ++g) {
        text += "<row" + attr("ID_DGP", firstId + g) + attr("NUMBER_DGP", g + 1) + " NAME_DGP=\"Графа\"" +
                attr("ISLEAF", 1) + attr("LVL", 1) + "/>";
    }
    return text + "</GRAPH_PROGRAPH>";
}

// Tables with priority 0 carry unit 61 on the table itself. The priority table gets no ID_UOM
// attribute, and its report rows name unit 62 instead.
std::string table(long long id, int number, int priority, const std::string& rows)
{
    return "<row" + attr("ID_DTABLE", id) + attr("NUMBER_DTABLE", number) + " NAME_DTABLE=\"Таблица\"" +
           attr("ORDER_DTABLE", number) + (priority ? "" : attr("ID_UOM", 61)) + attr("IS_PRIORITY_ROW", priority) +
           ">" + graphs(id * 100) + "<ROW_IN_TABLE>" + rows + "</ROW_IN_TABLE></row>";
}

// The code also serves as the row number. extra lets the reference row name its reference list.
std::string templateRow(long long id, int code, int type, const std::string& extra = {})
{
    return "<row" + attr("ID_DROW", id) + attr("CODE_DROW", code) + attr("NUMBER_DROW", code) +
           " NAME_DROW=\"Строка\"" + attr("TYPE_ROW", type) + extra + attr("IS_FILL_FULL_RESULT", 1) + "/>";
}

// Leaf identifiers are dense from 1,000,000: root 1, middle 2, leaf 3 gives 1000000 + (1 * 10 + 2)
// * 30 + 3 = 1000363. The 60,000 leaves take 1000000..1059999, clear of the roots (100000..100199)
// and the middles (200000..201999).
long long leafId(int root, int middle, int leaf)
{
    return 1000000 + (root * kMiddles + middle) * kLeaves + leaf;
}

// Builds reference list 9001 as a three-level tree. Roots and middles are non-leaf positions with
// IS_FULL_RESULT, each middle and leaf points to its parent through ID_PARENT_REF, and every
// position gets unit 62 with format 12.3. Report rows use only the leaves.
std::string references()
{
    std::string positions;
    std::string units;
    for (int r = 0; r < kRoots; ++r) {
        const long long rootId = 100000 + r;
        positions += "<row" + attr("ID_REF", rootId) + " CODE_REF=\"" + std::to_string(r) +
                     "\" NAME_REF=\"П\" IS_FULL_RESULT=\"1\" ISLEAF=\"0\"/>";
        units += "<row" + attr("ID_REF", rootId) + attr("ID_UOM", 62) + " FORMAT_UOM=\"12.3\"/>";
        for (int m = 0; m < kMiddles; ++m) {
            const long long middleId = 200000 + r * kMiddles + m;
            positions += "<row" + attr("ID_REF", middleId) + attr("ID_PARENT_REF", rootId) + " CODE_REF=\"" +
                         std::to_string(r) + "." + std::to_string(m) +
                         "\" NAME_REF=\"П\" IS_FULL_RESULT=\"1\" ISLEAF=\"0\"/>";
            units += "<row" + attr("ID_REF", middleId) + attr("ID_UOM", 62) + " FORMAT_UOM=\"12.3\"/>";
            for (int l = 0; l < kLeaves; ++l) {
                const long long id = leafId(r, m, l);
                positions += "<row" + attr("ID_REF", id) + attr("ID_PARENT_REF", middleId) + " CODE_REF=\"" +
                             std::to_string(id) + "\" NAME_REF=\"П\" ISLEAF=\"1\"/>";
                units += "<row" + attr("ID_REF", id) + attr("ID_UOM", 62) + " FORMAT_UOM=\"12.3\"/>";
            }
        }
    }
    return "<REFERENCES><row ID_REFLST=\"9001\" NAME_REFLST=\"Виды\" TYPE_REFLST=\"1\"><REFERENCE_POSITIONS>" +
           positions + "</REFERENCE_POSITIONS><REFERENCE_UOM>" + units + "</REFERENCE_UOM></row></REFERENCES>";
}

// Table 101 holds the 1,000 fixed rows of type 1; table 102 holds one free-row definition, 20000,
// of type 2; table 103 holds one reference row, 30000, of type 3, bound to list 9001. The
// reference list, units 61 and 62 and one period type follow.
std::string templateText()
{
    std::string fixed;
    for (int i = 0; i < kFixedRows; ++i) fixed += templateRow(10000 + i, i + 1, 1);
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TEMPLATE_ROOT><TEMPLATE_GSN>"
        "<DESCRIPTION ID_FT=\"1\" INDEX_FT=\"б-1\" NAME_FT=\"Нагрузочный\" ID_PT=\"1\" "
        "IS_HAVE_DETAIL=\"0\" INDEX_TEMPLATE=\"б-1\" VER_NUMBER=\"1\"/><PARTS><row ID_DPART=\"1\" "
        "NUMBER_DPART=\"1\" NAME_DPART=\"Часть\"><TABLES>";
    text += table(101, 1, 0, fixed);
    text += table(102, 2, 0, templateRow(20000, 1, 2));
    text += table(103, 3, 1, templateRow(30000, 1, 3, attr("ID_REFLST", 9001)));
    text += "</TABLES></row></PARTS>" + references() +
            "<UNIT_OF_MEASURE><row ID_UOM=\"61\" CODE_UOM=\"384\" NAME_UOM=\"тысяча рублей\"/>"
            "<row ID_UOM=\"62\" CODE_UOM=\"168\" NAME_UOM=\"тонна\"/></UNIT_OF_MEASURE>"
            "<PERIOD_TYPE ID_PT=\"1\" NAME_PT=\"Год\"/></TEMPLATE_GSN><FORMULA_ROOT/></TEMPLATE_ROOT>";
    return text;
}

// Accumulates the ROW_REPORT and GRAPH_CELL texts. nextId is shared by both, so row() must come
// before cellsOfRow(), which writes the cells of the current identifier and only then advances it.
struct Lists {
    std::string rows;
    std::string cells;
    long long nextId = 1;
    long long cellCount = 0;

    void row(long long table, long long drow, int type, const std::string& extra)
    {
        rows += "<row" + extra + attr("ID_ROWRPT", nextId) + attr("ID_DTABLE", table) + attr("ID_DROW", drow) +
                attr("TYPE_ROW", type) + "/>\n";
    }
    void cellsOfRow(long long table, long long unit)
    {
        for (int g = 0; g < kGraphs; ++g) {
            // Values are decimal texts derived from the row and graph. For nextId 1 and g 2, (1 *
            // 7 + 2) % 100000 + 1 = 10 gives "10.25". The + 1 keeps the smallest value at 1.05, so
            // no cell is zero.
            cells += "<row" + attr("ID_ROWRPT", nextId) + attr("ID_DGP", table * 100 + g) + attr("ID_UOM", unit) +
                     " VALUE_GCELL=\"" + std::to_string((nextId * 7 + g) % 100000 + 1) + "." + std::to_string(g) +
                     "5\"/>\n";
            ++cellCount;
        }
        ++nextId;
    }
};

// Returns the report text and passes its cell count out through cellCount. The text has 1,000 rows
// of table 101, then 39,000 free rows of table 102, all on definition 20000 with distinct labels
// and numbers, then one table 103 row per leaf, numbered 1..60,000.
std::string reportText(long long& cellCount)
{
    Lists lists;
    for (int i = 0; i < kFixedRows; ++i) {
        lists.row(101, 10000 + i, 1, attr("ID_UOM", 61));
        lists.cellsOfRow(101, 61);
    }
    for (int i = 0; i < kFreeRows; ++i) {
        lists.row(102, 20000, 2, " VALUE_FREE_ROW=\"Вид " + std::to_string(i) + "\"" + attr("NUMBER_ROW", i + 1));
        lists.cellsOfRow(102, 61);
    }
    int number = 0;
    for (int r = 0; r < kRoots; ++r) {
        for (int m = 0; m < kMiddles; ++m) {
            for (int l = 0; l < kLeaves; ++l) {
                lists.row(103, 30000, 3,
                          attr("ID_REF", leafId(r, m, l)) + attr("ID_REFLST", 9001) + attr("ID_UOM", 62) +
                              attr("NUMBER_ROW", ++number));
                lists.cellsOfRow(103, 62);
            }
        }
    }
    cellCount = lists.cellCount;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<REPORT_ROOT><REPORT><DESCRIPTION APP_VER=\"1.0.0.0.ARM\" "
           "DB_VER=\"1\" FT_VER=\"1\" ID_FT=\"1\" ID_P=\"1\" CODE_ESN=\"123456789012\" NAME_ESN=\"\">"
           "<USERS NAME=\"И\" DEPARTMENT=\"\" PHONE=\"1\" EMAIL=\"e\"/></DESCRIPTION>\n<ROW_REPORT>\n" +
           lists.rows + "</ROW_REPORT>\n<GRAPH_CELL>\n" + lists.cells + "</GRAPH_CELL></REPORT></REPORT_ROOT>\n";
}

struct Fixture {
    templates::TemplateDocument templateDocument;
    std::string report;
    long long cells = 0;
    std::filesystem::path file;

    // The template is parsed once, and the report text is built once and also written out as the
    // same bytes.
    Fixture() : templateDocument(templates::TemplateDocument::parse(templateText()))
    {
        report = reportText(cells);
        // Kept for comparison with other parsers: xmllint --noout <file>.
        file = std::filesystem::temp_directory_path() / "ovidat-report-1m-cells.xml";
        std::ofstream(file, std::ios::binary) << report;
    }
};

// Built on the first benchmark that runs and shared by every later one.
const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

// Resident size is the second field of /proc/self/statm, counted in pages and converted to MiB
// with the page size. If the file cannot be read, it stays 0.
double residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB. It is the peak of the whole
// process, including the fixture build.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The whole load: stored text -> report document -> datasets -> graph-cell index.
void BM_LoadReportAndPrepareIndex(benchmark::State& state)
{
    const Fixture& f = fixture();
    // held_MB is the growth since this point, measured while the last iteration's document,
    // datasets and index are still alive.
    const double before = residentMegabytes();
    double loaded = 0;
    for (auto _ : state) {
        reports::ReportDocument document = reports::ReportDocument::parse(f.report);
        reports::ReportDatasets datasets;
        datasets.LoadReportDataSetsFromXML(document, *f.templateDocument.datasets());
        reports::GraphCellIndex index;
        index.GraphCellDictPrepare(datasets.rows(), datasets.cells(), f.templateDocument);
        benchmark::DoNotOptimize(index.FGraphCellDict()->Count());
        loaded = residentMegabytes() - before;
        state.counters["entries"] = static_cast<double>(index.FGraphCellDict()->Count());
    }
    state.counters["cells"] = static_cast<double>(f.cells);
    state.counters["held_MB"] = loaded;
    state.counters["peak_MB"] = peakMegabytes();
    // Bytes processed are the report text size per iteration, so the output shows input
    // throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.report.size()));
}

// The stages one by one.
void BM_ParseReportDocument(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(reports::ReportDocument::parse(f.report).cells().size());
}

void BM_LoadDatasets(benchmark::State& state)
{
    const Fixture& f = fixture();
    // Parsed once outside the loop, so only the dataset load is timed.
    reports::ReportDocument document = reports::ReportDocument::parse(f.report);
    for (auto _ : state) {
        reports::ReportDatasets datasets;
        datasets.LoadReportDataSetsFromXML(document, *f.templateDocument.datasets());
        benchmark::DoNotOptimize(datasets.cells().size());
    }
}

void BM_PrepareIndex(benchmark::State& state)
{
    const Fixture& f = fixture();
    // Parse and dataset load run untimed, leaving only the index build in the loop.
    reports::ReportDocument document = reports::ReportDocument::parse(f.report);
    reports::ReportDatasets datasets;
    datasets.LoadReportDataSetsFromXML(document, *f.templateDocument.datasets());
    for (auto _ : state) {
        reports::GraphCellIndex index;
        index.GraphCellDictPrepare(datasets.rows(), datasets.cells(), f.templateDocument);
        benchmark::DoNotOptimize(index.FGraphCellDict()->Count());
    }
}

// Writing the loaded datasets back into a stored text, as a save does.
void BM_WriteReport(benchmark::State& state)
{
    const Fixture& f = fixture();
    reports::ReportDocument document = reports::ReportDocument::parse(f.report);
    reports::ReportDatasets datasets;
    datasets.LoadReportDataSetsFromXML(document, *f.templateDocument.datasets());
    reports::TUsers users;
    // Gives the save call an empty users set to write.
    users.CreateEmptyDS();
    for (auto _ : state) {
        reports::ReportDocument written;
        datasets.SaveDataSetToReportXMLDoc(written, {}, users, {});
        benchmark::DoNotOptimize(written.toString().size());
    }
}

// The baseline: what xmllint --noout does with the same text (a full DOM, then freed).
void BM_FullDomParseBaseline(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(common::XmlDocument::parse(f.report).root());
    // The label shows the written file for the external comparison.
    state.SetLabel(f.file.string());
}

}  // namespace

// Each case runs three iterations on wall-clock time.
BENCHMARK(BM_LoadReportAndPrepareIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ParseReportDocument)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoadDatasets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PrepareIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteReport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FullDomParseBaseline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
