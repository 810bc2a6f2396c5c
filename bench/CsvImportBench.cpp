// CSV import of a generated report file of 1,000,000 lines (20 tables with fixed
// rows, free blocks and reference blocks, 10 graphs, 2,000 positions per list).
// Targets: at least 300,000 lines per second; peak memory below 10 times the
// file size. BM_AwkSplitSameFile times awk -F';' splitting the same file.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CsvWorkload.h"
#include "reports/csv/ARMReportConverter.h"

namespace {

namespace fs = std::filesystem;
using ovidat::bench::CsvWorkloadParams;

constexpr std::size_t kLines = 1'000'000;

struct Workload {
    fs::path folder;
    std::string templateText;
    fs::path csv;
    std::size_t lines = 0;
    std::uintmax_t bytes = 0;

    Workload()
    {
        folder = fs::temp_directory_path() / ("ovidat-csv-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        CsvWorkloadParams params;
        params.maxLines = kLines;
        templateText = ovidat::bench::generateTemplate(params);
        csv = folder / "report.csv";
        lines = ovidat::bench::writeCsv(params, csv);
        bytes = fs::file_size(csv);
    }
    ~Workload()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const Workload& workload()
{
    static const Workload instance;
    return instance;
}

bool import(const Workload& w, std::string& report, std::string& protocol)
{
    ovidat::reports::TARMReportConverter converter;
    return converter.BuildReport(w.templateText, w.csv, "100200300400", -1, 20241, "0.1.0.0.CSV", report, protocol);
}

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
long statusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// Peak resident memory of one import above the memory in use before it.
void BM_ImportCsvPeakMemory(benchmark::State& state)
{
    const Workload& w = workload();
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak at the current size
        const long before = statusKilobytes("VmRSS");
        state.ResumeTiming();
        std::string report, protocol;
        if (!import(w, report, protocol)) state.SkipWithError(protocol.c_str());
        benchmark::DoNotOptimize(report.data());
        state.PauseTiming();
        const double peak = static_cast<double>(statusKilobytes("VmHWM") - before) * 1024.0;
        state.counters["file_MiB"] = static_cast<double>(w.bytes) / (1 << 20);
        state.counters["peak_MiB"] = peak / (1 << 20);
        state.counters["peak_per_file_size"] = peak / static_cast<double>(w.bytes);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportCsvPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportCsv(benchmark::State& state)
{
    const Workload& w = workload();
    std::size_t taken = 0;
    for (auto _ : state) {
        std::string report, protocol;
        if (!import(w, report, protocol)) state.SkipWithError(protocol.c_str());
        taken = protocol.size();
        benchmark::DoNotOptimize(report.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.lines));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes));
    state.counters["lines"] = static_cast<double>(w.lines);
    benchmark::DoNotOptimize(taken);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_AwkSplitSameFile(benchmark::State& state)
{
    const Workload& w = workload();
    const std::string command = "awk -F';' '{ n += NF } END { print n }' '" + w.csv.string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("awk failed");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.lines));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes));
}
BENCHMARK(BM_AwkSplitSameFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
