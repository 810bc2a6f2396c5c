// CSV import of a generated report file of 1,000,000 lines (20 tables with fixed
// rows, free blocks and reference blocks, 10 graphs, 2,000 positions per list),
// measured as `ovidat-cli import-csv` does it (run in-process: template file read,
// import, report document and protocol written whole-or-not-at-all), beside two
// baselines in the same run:
// - a C++ field-splitting loop doing what `mawk -F';' '{ n += NF }'` does: read
//   the file in blocks, cut it into lines, cut every line at ';' into field
//   strings and count them;
// - mawk itself on the same file, as a child process.
// Targets: the import within 8 times the splitting loop; the whole ovidat-cli
// process peaking at 150 MB or less (BM_ImportCsvProcessPeak runs the real binary).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CsvWorkload.h"
#include "cli/CliApplication.h"
#include "cli/ImportCsvCommand.h"

namespace {

namespace fs = std::filesystem;
using ovidat::bench::CsvWorkloadParams;

constexpr std::size_t kLines = 1'000'000;

struct Workload {
    fs::path folder;
    fs::path templateFile;
    fs::path csv;
    std::size_t lines = 0;
    std::uintmax_t bytes = 0;

    Workload()
    {
        folder = fs::temp_directory_path() / ("ovidat-csv-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        CsvWorkloadParams params;
        params.maxLines = kLines;
        templateFile = folder / "template.xml";
        std::ofstream(templateFile, std::ios::binary) << ovidat::bench::generateTemplate(params);
        csv = folder / "report.csv";
        lines = ovidat::bench::writeCsv(params, csv);
        bytes = fs::file_size(csv);
    }
    ~Workload()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::vector<std::string> arguments() const
    {
        return {"import-csv",
                "--template",
                templateFile.string(),
                "--csv",
                csv.string(),
                "--okpo",
                "100200300400",
                "--period",
                "20241",
                "--app-version",
                "0.1.0.0.CSV",
                "--report",
                (folder / "report.xml").string(),
                "--protocol",
                (folder / "protocol.txt").string()};
    }
};

const Workload& workload()
{
    static const Workload instance;
    return instance;
}

// What `ovidat-cli import-csv` does, in this process.
void importCommand(const Workload& w, benchmark::State& state)
{
    ovidat::cli::CliApplication application;
    application.add(std::make_unique<ovidat::cli::ImportCsvCommand>());
    std::ostringstream out, err;
    if (application.run(w.arguments(), out, err) != 0) state.SkipWithError(err.str().c_str());
}

// The field count `mawk -F';' '{ n += NF }'` gives: the file read in blocks, every
// line (ended by "\n") cut at ';' into its field strings, the fields counted.
std::size_t splitFields(const fs::path& file)
{
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return 0;
    std::vector<char> buffer(1 << 20);
    std::vector<std::string> fields;
    std::string carried;  // the start of a line cut by the end of a block
    std::size_t count = 0;
    const auto split = [&](const char* begin, const char* end) {
        if (begin == end) return;  // an empty line has no fields
        std::size_t n = 0;
        for (const char* at = begin;; ++n) {
            const char* stop = at;
            while (stop != end && *stop != ';') ++stop;
            if (fields.size() == n) fields.emplace_back();
            fields[n].assign(at, stop);
            if (stop == end) break;
            at = stop + 1;
        }
        count += n + 1;
    };
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
        const char* at = buffer.data();
        const char* end = at + got;
        for (const char* newline; (newline = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr;
             at = newline + 1) {
            if (carried.empty()) {
                split(at, newline);
            } else {
                carried.append(at, newline);
                split(carried.data(), carried.data() + carried.size());
                carried.clear();
            }
        }
        carried.append(at, end);
    }
    split(carried.data(), carried.data() + carried.size());
    std::fclose(in);
    return count;
}

double threadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double childrenSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Spent {
    double wall = 0;
    double cpu = 0;
};

template <class Work>
void measure(Spent& spent, Work&& work, double (*cpu)() = threadSeconds)
{
    const double wall0 = wallSeconds(), cpu0 = cpu();
    work();
    spent.wall += wallSeconds() - wall0;
    spent.cpu += cpu() - cpu0;
}

// The import with both baselines in every iteration; the reported time is the import's.
void BM_ImportCsv(benchmark::State& state)
{
    const Workload& w = workload();
    const std::string awk = "mawk -F';' '{ n += NF } END { print n }' '" + w.csv.string() + "' > /dev/null";
    Spent import, loop, mawk;
    std::size_t fields = 0;
    for (auto _ : state) {
        state.PauseTiming();
        measure(loop, [&] { fields = splitFields(w.csv); });
        measure(
            mawk,
            [&] {
                if (std::system(awk.c_str()) != 0) state.SkipWithError("mawk failed");
            },
            childrenSeconds);
        state.ResumeTiming();
        const double wall0 = wallSeconds();
        measure(import, [&] { importCommand(w, state); });
        state.SetIterationTime(wallSeconds() - wall0);
    }
    const auto ms = [&](double seconds) { return seconds * 1000.0 / static_cast<double>(state.iterations()); };
    state.counters["lines"] = static_cast<double>(w.lines);
    state.counters["fields"] = static_cast<double>(fields);
    state.counters["import_cpu_ms"] = ms(import.cpu);
    state.counters["loop_ms"] = ms(loop.wall);
    state.counters["loop_cpu_ms"] = ms(loop.cpu);
    state.counters["mawk_ms"] = ms(mawk.wall);
    state.counters["mawk_cpu_ms"] = ms(mawk.cpu);
    state.counters["x_loop"] = import.wall / loop.wall;
    state.counters["x_loop_cpu"] = import.cpu / loop.cpu;
    state.counters["x_mawk"] = import.wall / mawk.wall;
    state.counters["x_mawk_cpu"] = import.cpu / mawk.cpu;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.lines));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes));
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
long statusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// Peak resident memory of one import in this process above the memory in use before it.
void BM_ImportCsvPeakMemory(benchmark::State& state)
{
    const Workload& w = workload();
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak at the current size
        const long before = statusKilobytes("VmRSS");
        state.ResumeTiming();
        importCommand(w, state);
        state.PauseTiming();
        const double peak = static_cast<double>(statusKilobytes("VmHWM") - before) * 1024.0;
        state.counters["file_MiB"] = static_cast<double>(w.bytes) / (1 << 20);
        state.counters["peak_MiB"] = peak / (1 << 20);
        state.counters["peak_per_file_size"] = peak / static_cast<double>(w.bytes);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportCsvPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real `ovidat-cli import-csv` as a child process: its peak resident size (whole
// process: program, template, import) and its CPU time.
void BM_ImportCsvProcessPeak(benchmark::State& state)
{
    const Workload& w = workload();
    static char program[] = OVIDAT_CLI_BINARY;
    std::vector<std::string> arguments = w.arguments();
    std::vector<char*> argv{program};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    long peakKb = 0;
    double cpu = 0;
    for (auto _ : state) {
        const pid_t child = ::fork();
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("ovidat-cli import-csv failed");
            break;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
        cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) * 1024.0 / 1e6;
    state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ImportCsvProcessPeak)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
