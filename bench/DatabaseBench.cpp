// Creating and opening an empty database: the first start of the program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "db/DatabaseService.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"

namespace {

using namespace ovidat;

using bench::BenchSettings;
using bench::NoDialog;
using bench::SilentInteraction;

// Each iteration builds a fresh connection, read transaction and service over a file name not used
// before, opens it and closes it again. The folder comes from mkdtemp once, outside the timed
// loop, and is removed with every file after the last iteration.
void BM_CreateAndOpenEmptyDatabase(benchmark::State& state)
{
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
    // std::string passed through data().
    auto pattern = (std::filesystem::temp_directory_path() / "ovidat-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder(pattern);
    int run = 0;
    for (auto _ : state) {
        BenchSettings settings;
        // The run counter gives Ovidat0.fdb, Ovidat1.fdb and so on, one per iteration.
        settings.name = (folder / ("Ovidat" + std::to_string(run++) + ".fdb")).string();
        SilentInteraction ui;
        NoDialog dialog;
        db::FirebirdConnection database;
        db::Transaction read(database, db::kReadTransactionParams);
        db::DatabaseService service(database, read, settings, ui, dialog,
                                    {folder.string(), folder.string(), "x", folder.string()},
                                    [](const std::exception& e, bool) { return std::string(e.what()); });
        // SkipWithError marks the run as failed, but this iteration still reads the version and
        // closes the service.
        if (!service.OpenDatabase()) state.SkipWithError("the database was not opened");
        benchmark::DoNotOptimize(service.GetVersionDB());
        service.CloseDataBase();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CreateAndOpenEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
