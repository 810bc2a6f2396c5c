// The document digest (STB 1176.1-99) of a 32 MiB file read from disk, next to
// sha256sum of the same file in the same run. Target: at least 20 MB/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <string>

#include "crypto/DocumentHash.h"

namespace {

constexpr std::size_t kFileSize = std::size_t(32) << 20;

// A file of pseudo-random bytes in the temporary folder, written once per run.
const std::string& sampleFile()
{
    static const std::string name = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("ovidat-digest-bench-" + std::to_string(::getpid()))).string();
        std::string data(kFileSize, '\0');
        std::uint32_t s = 0x12345678;
        for (char& octet : data) {
            s = s * 1664525u + 1013904223u;
            octet = char(s >> 24);
        }
        std::ofstream(path, std::ios::binary) << data;
        std::atexit([] { std::filesystem::remove(sampleFile()); });
        return path;
    }();
    return name;
}

void BM_DocumentHash(benchmark::State& state)
{
    const std::string& file = sampleFile();
    ovidat::crypto::Stb1176Hash::Octets startVector{};
    startVector.fill(0xAA);
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        std::ifstream stream(file, std::ios::binary);
        std::string hash, error;
        if (!ovidat::crypto::ComputeDocumentHash(stream, startVector, hash, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(hash);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
    const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC / double(state.iterations());
    state.counters["cpu_MBps"] = cpu > 0 ? double(kFileSize) / 1e6 / cpu : 0;
}
BENCHMARK(BM_DocumentHash)->Unit(benchmark::kMillisecond)->UseRealTime();

// sha256sum (GNU coreutils) over the same file, as a separate process.
void BM_Sha256sumSameFile(benchmark::State& state)
{
    const std::string command = "sha256sum '" + sampleFile() + "' > /dev/null";
    auto childSeconds = [] {
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = childSeconds();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
    // The work happens in the child: its CPU time per iteration, as a rate.
    const double cpu = (childSeconds() - before) / double(state.iterations());
    state.counters["child_cpu_MBps"] = cpu > 0 ? double(kFileSize) / 1e6 / cpu : 0;
}
BENCHMARK(BM_Sha256sumSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
