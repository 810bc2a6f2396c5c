// The control and the report check of large generated reports, each beside the floor of
// reading the same report: libxml2 parsing it into a tree, as `xmllint --noout` does.
//
// The workload (bench/ControlWorkload.h): a template of 20 tables with a reference list
// of 10,000 positions and 1,000 formulas, and reports of 102,000 cells (argument 0) and
// 681,000 cells (argument 1), written to $TMPDIR/ovidat-control-bench-<cells>/.
//
// - BM_ControlCommand, BM_ReportCheckCommand: each iteration parses the report with
//   libxml2 (xmlReadFile, the options of xmllint) and then runs the command in this
//   process as `ovidat-cli control --levels all` / `ovidat-cli report check` run it;
//   counters: the CPU time of each and their ratio (`ratio`), the same by wall clock.
// - BM_CommandProcesses: runs the real ovidat-cli and xmllint as processes (under
//   /usr/bin/time, best of three) and reports their CPU times, the ratios and their peak
//   resident sizes.
// - BM_ControlRun: the run alone (index, automatic control, formulas, protocol document)
//   on the 102,000-cell report, its data loaded once outside the measurement.
// - BM_LiveControlBuild, BM_LiveRecheckAfterOneValue: the control while typing over the
//   same report: built once (every check evaluated, its reads recorded), then one typed
//   value re-checked.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ControlWorkload.h"
#include "WriteText.h"
#include "cli/CliApplication.h"
#include "cli/ControlCommand.h"
#include "cli/ReportCommand.h"
#include "common/XPath.h"
#include "controls/ControlRun.h"
#include "controls/LiveControl.h"
#include "controls/MandatoryControl.h"
#include "reports/ReportDocument.h"
#include "templates/AttributeValues.h"

namespace {

using namespace ovidat;
namespace fs = std::filesystem;

struct Files {
    fs::path folder;
    fs::path templateFile;
    fs::path reportFile;
    fs::path protocolFile;
    fs::path bareReportFile;  // a report without rows: what the template alone costs
    std::size_t cells = 0;
};

const Files& files(int size)
{
    static std::map<int, Files> made;
    auto found = made.find(size);
    if (found != made.end()) return found->second;
    const bench::ControlWorkloadParams params =
        size == 0 ? bench::controlWorkloadSmall() : bench::controlWorkloadLarge();
    Files f;
    f.cells = bench::controlWorkloadCells(params);
    const char* tmp = std::getenv("TMPDIR");
    f.folder = fs::path(tmp != nullptr ? tmp : "/tmp") / ("ovidat-control-bench-" + std::to_string(f.cells));
    fs::create_directories(f.folder);
    f.templateFile = f.folder / "template.xml";
    f.reportFile = f.folder / "report.xml";
    f.protocolFile = f.folder / "protocol.xml";
    bench::writeText(f.templateFile, bench::controlTemplateWithFormulas(params));
    bench::writeText(f.reportFile, bench::controlReportXml(params));
    f.bareReportFile = f.folder / "bare-report.xml";
    bench::writeText(f.bareReportFile,
              "<REPORT_ROOT><REPORT><DESCRIPTION ID_FT=\"1\" ID_P=\"1\" CODE_ESN=\"123456789012\">"
              "<USERS NAME=\"И\" PHONE=\"1\" EMAIL=\"e\"/></DESCRIPTION></REPORT></REPORT_ROOT>");
    return made.emplace(size, std::move(f)).first->second;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU and wall seconds of one call.
template <class Work>
std::pair<double, double> timed(Work work)
{
    const double cpu = threadCpuSeconds();
    const double wall = wallSeconds();
    work();
    return {threadCpuSeconds() - cpu, wallSeconds() - wall};
}

// What `xmllint --noout` does with the file.
void parseWithLibxml2(const fs::path& file)
{
    xmlDoc* document = xmlReadFile(file.c_str(), nullptr, XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
    if (document == nullptr) throw std::runtime_error("libxml2 cannot parse " + file.string());
    xmlFreeDoc(document);
}

std::vector<std::string> controlArguments(const Files& f)
{
    return {"control",  "--template", f.templateFile.string(), "--report",       f.reportFile.string(),
            "--levels", "all",        "--protocol",            f.protocolFile.string(), "--version-date",
            "01.04.2024 12:00:00"};
}

std::vector<std::string> checkArguments(const Files& f)
{
    return {"report", "check", "--template", f.templateFile.string(), "--report", f.reportFile.string()};
}

int runInProcess(const std::vector<std::string>& arguments)
{
    cli::CliApplication application;
    application.add(std::make_unique<cli::ControlCommand>());
    application.add(std::make_unique<cli::ReportCommand>());
    std::ostringstream out, err;
    const int code = application.run(arguments, out, err);
    if (code == cli::kExitUsage) throw std::runtime_error("the command failed: " + err.str());
    return code;
}

// Each iteration: the libxml2 parse, then the command; the ratio of the two.
void commandBesideParse(benchmark::State& state, const std::vector<std::string>& arguments, const Files& f)
{
    double parseCpu = 0, parseWall = 0, commandCpu = 0, commandWall = 0;
    int code = 0;
    for (auto _ : state) {
        // Each part starts from a heap given back to the system: the millions of small
        // blocks the parse frees would otherwise be consolidated inside the command's time.
        malloc_trim(0);
        const auto parse = timed([&] { parseWithLibxml2(f.reportFile); });
        malloc_trim(0);
        const auto command = timed([&] { code = runInProcess(arguments); });
        parseCpu += parse.first;
        parseWall += parse.second;
        commandCpu += command.first;
        commandWall += command.second;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["cells"] = static_cast<double>(f.cells);
    state.counters["report_MB"] = static_cast<double>(fs::file_size(f.reportFile)) / 1e6;
    state.counters["parse_cpu_ms"] = parseCpu / n * 1e3;
    state.counters["command_cpu_ms"] = commandCpu / n * 1e3;
    state.counters["ratio"] = commandCpu / parseCpu;
    state.counters["ratio_wall"] = commandWall / parseWall;
    state.counters["exit_code"] = code;
}

void BM_ControlCommand(benchmark::State& state)
{
    const Files& f = files(static_cast<int>(state.range(0)));
    commandBesideParse(state, controlArguments(f), f);
}
BENCHMARK(BM_ControlCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportCheckCommand(benchmark::State& state)
{
    const Files& f = files(static_cast<int>(state.range(0)));
    commandBesideParse(state, checkArguments(f), f);
}
BENCHMARK(BM_ReportCheckCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// What /usr/bin/time reports of one run of a program: peak resident size (bytes) and
// CPU seconds (user + system). A process forked from this one would report this one's
// size as its own peak, so the measured program is a grandchild, started by time(1).
struct ProcessFigures {
    double peak = 0;
    double cpu = 0;
};

ProcessFigures runMeasured(const std::vector<std::string>& arguments, const fs::path& figures)
{
    const pid_t child = fork();
    if (child == 0) {
        std::vector<std::string> all = {"/usr/bin/time", "-f", "%M %U %S", "-o", figures.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        throw std::runtime_error("cannot run " + arguments.front() + " under /usr/bin/time");
    std::ifstream in(figures);
    double kilobytes = 0, user = 0, system = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (fields >> kilobytes >> user >> system) break;  // time(1) may put a status line first
    }
    return {kilobytes * 1024.0, user + system};
}

// The least CPU and the peak of three runs.
ProcessFigures bestOfThree(const std::vector<std::string>& arguments, const fs::path& figures)
{
    ProcessFigures best{0, 1e9};
    for (int i = 0; i < 3; ++i) {
        const ProcessFigures run = runMeasured(arguments, figures);
        best.peak = std::max(best.peak, run.peak);
        best.cpu = std::min(best.cpu, run.cpu);
    }
    return best;
}

// The commands as processes beside `xmllint --noout` (what the ratios of the goals name),
// with their peak resident sizes.
void BM_CommandProcesses(benchmark::State& state)
{
    for (const char* program : {"/usr/bin/time", "/usr/bin/xmllint"}) {
        if (!fs::exists(program)) {
            state.SkipWithError((std::string(program) + " is not installed").c_str());
            return;
        }
    }
    const Files& f = files(static_cast<int>(state.range(0)));
    std::vector<std::string> control = controlArguments(f);
    std::vector<std::string> check = checkArguments(f);
    control.insert(control.begin(), OVIDAT_CLI_PATH);
    check.insert(check.begin(), OVIDAT_CLI_PATH);
    const fs::path figures = f.folder / "time.txt";
    std::vector<std::string> bare = check;
    bare.back() = f.bareReportFile.string();
    ProcessFigures controlRun, checkRun, xmllintRun, bareRun;
    for (auto _ : state) {
        xmllintRun = bestOfThree({"/usr/bin/xmllint", "--noout", f.reportFile.string()}, figures);
        controlRun = bestOfThree(control, figures);
        checkRun = bestOfThree(check, figures);
        bareRun = runMeasured(bare, figures);
    }
    const double report = static_cast<double>(fs::file_size(f.reportFile));
    const double templateSize = static_cast<double>(fs::file_size(f.templateFile));
    state.counters["cells"] = static_cast<double>(f.cells);
    state.counters["report_MB"] = report / 1e6;
    state.counters["xmllint_cpu_ms"] = xmllintRun.cpu * 1e3;
    state.counters["control_cpu_ms"] = controlRun.cpu * 1e3;
    state.counters["control_ratio"] = controlRun.cpu / xmllintRun.cpu;
    state.counters["check_cpu_ms"] = checkRun.cpu * 1e3;
    state.counters["check_ratio"] = checkRun.cpu / xmllintRun.cpu;
    state.counters["xmllint_peak_MB"] = xmllintRun.peak / 1e6;
    state.counters["control_peak_MB"] = controlRun.peak / 1e6;
    state.counters["check_peak_MB"] = checkRun.peak / 1e6;
    state.counters["template_MB"] = templateSize / 1e6;
    state.counters["template_peak_MB"] = bareRun.peak / 1e6;  // report check of a report without rows
    state.counters["check_peak_above_template"] = (checkRun.peak - bareRun.peak) / report;
}
BENCHMARK(BM_CommandProcesses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

struct LoadedWorkload {
    templates::TemplateDocument templateDocument;
    reports::ReportDatasets datasets;

    LoadedWorkload()
    {
        const Files& f = files(0);
        templateDocument = templates::TemplateDocument::load(f.templateFile);
        std::ifstream in(f.reportFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        controls::ReportDocumentVersion version(text.str(), templateDocument, {});
        version.LoadReportDataSets(datasets);
    }
};

void BM_ControlRun(benchmark::State& state)
{
    static const LoadedWorkload w;
    common::XmlDocument protocol;
    for (auto _ : state) {
        reports::GraphCellIndex index;
        controls::ReferenceBranchCache branches;
        controls::ControlRun run(w.templateDocument, w.datasets.rows(), w.datasets.cells(), index, branches,
                                 controls::ReportVersionInfo{-1, {2024, 4, 1, 12, 0, 0, 0}, "123456789012", 1});
        const bool verdict = run.SaveProtocolToXML(protocol, controls::TControlLevelList{}, false);
        benchmark::DoNotOptimize(verdict);
    }
    state.counters["cells"] = static_cast<double>(w.datasets.cells().size());
    state.counters["violations"] = static_cast<double>(common::XPath::select(protocol, "//TableAndFormula").size());
}
BENCHMARK(BM_ControlRun)->Unit(benchmark::kMillisecond);

// The same report for the control while typing, which shares its template.
struct SharedWorkload {
    std::shared_ptr<templates::TemplateDocument> templateDocument;
    reports::ReportDatasets datasets;

    SharedWorkload()
    {
        const Files& f = files(0);
        templateDocument = std::make_shared<templates::TemplateDocument>(templates::TemplateDocument::load(f.templateFile));
        std::ifstream in(f.reportFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        controls::ReportVersionInfo info;
        controls::ReportDocumentVersion version(text.str(), *templateDocument, info);
        version.LoadReportDataSets(datasets);
    }

    // Cells to type into: every 97th report row, its value graphs in turn, with the unit
    // of the cell's key (the graph's, else the row's in a priority-row table, else the table's).
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> typedCells() const
    {
        const auto& data = *templateDocument->datasets();
        const auto& rows = datasets.rows();
        std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> cells;
        for (reports::RowsTable::Position p = 0; p < rows.size(); p += 97) {
            const reports::ReportRow& row = rows[p];
            const auto t = data.tableById.first(row.ID_DTABLE);
            if (t == templates::IdIndex::kNone) continue;
            const auto& table = data.descriptionTable[t];
            std::vector<const templates::DescriptionGraphPRecord*> graphs;
            for (const auto& g : data.descriptionGraphP)
                if (g.ID_DTABLE == row.ID_DTABLE && g.ISLEAF == 1) graphs.push_back(&g);
            if (graphs.empty()) continue;
            const auto& g = *graphs[p % graphs.size()];
            std::int64_t unit = templates::idOrNone(g.ID_UOM);
            if (unit == -1)
                unit = table.IS_PRIORITY_ROW == 1 ? controls::rowId(row.ID_UOM) : templates::idOrNone(table.ID_UOM);
            if (unit != -1) cells.emplace_back(row.ID_ROWRPT, g.ID_DGP, unit);
        }
        return cells;
    }
};

const SharedWorkload& sharedWorkload()
{
    static const SharedWorkload instance;
    return instance;
}

void BM_LiveControlBuild(benchmark::State& state)
{
    const SharedWorkload& w = sharedWorkload();
    std::size_t units = 0;
    std::size_t dependencies = 0;
    for (auto _ : state) {
        controls::LiveControl live(w.templateDocument, w.datasets.rows(), w.datasets.cells(), -1,
                                   controls::TControlLevelList{});
        units = live.UnitCount();
        dependencies = live.DependencyCount();
        benchmark::DoNotOptimize(live.FailureCount());
    }
    state.counters["cells"] = static_cast<double>(w.datasets.cells().size());
    state.counters["units"] = static_cast<double>(units);
    state.counters["dependencies"] = static_cast<double>(dependencies);
}
BENCHMARK(BM_LiveControlBuild)->Unit(benchmark::kMillisecond);

// Each iteration types into another cell a value that alternates between 123456.25, 0 and
// 7, so every iteration changes the cell and re-evaluates what reads it.
void BM_LiveRecheckAfterOneValue(benchmark::State& state)
{
    const SharedWorkload& w = sharedWorkload();
    controls::LiveControl live(w.templateDocument, w.datasets.rows(), w.datasets.cells(), -1,
                               controls::TControlLevelList{});
    const auto cells = w.typedCells();
    const common::Decimal values[] = {common::Decimal::fromText("123456.25"), common::Decimal::fromText("0"),
                                      common::Decimal::fromText("7")};
    std::size_t i = 0;
    std::size_t evaluations = 0;
    std::size_t worst = 0;
    for (auto _ : state) {
        const auto& [row, graph, unit] = cells[i % cells.size()];
        live.SetCellValue(row, graph, unit, values[(i / cells.size()) % 3]);
        evaluations += live.LastEvaluations();
        worst = std::max(worst, live.LastEvaluations());
        ++i;
    }
    state.counters["typed_cells"] = static_cast<double>(cells.size());
    state.counters["evaluations_per_value"] =
        static_cast<double>(evaluations) / static_cast<double>(std::max<std::size_t>(i, 1));
    state.counters["most_evaluations"] = static_cast<double>(worst);
    state.counters["failures"] = static_cast<double>(live.FailureCount());
}
BENCHMARK(BM_LiveRecheckAfterOneValue)->Unit(benchmark::kMicrosecond);

}  // namespace
