// Creating and opening an empty database: the first start of the program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/UserInteraction.h"
#include "db/DatabaseService.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"

namespace {

using namespace ovidat;

struct BenchSettings : db::IDatabaseSettings {
    std::string name;
    std::string databaseName() override { return name; }
    void setDatabaseName(const std::string& value) override { name = value; }
    std::string databasePassword() override { return "x"; }
    void setDatabasePassword(const std::string&) override {}
    void setInitializedCryptoApiBeforeRun(bool) override {}
    std::string updateFolder() override { return {}; }
};

struct SilentInteraction : app::IUserInteraction {
    void showMessage(const std::string&, const std::string&, app::MessageIcon) override {}
    app::Answer ask(const std::string&, const std::string&, app::Buttons, app::MessageIcon) override
    {
        return app::Answer::No;
    }
    std::optional<std::string> chooseOpenFile(const app::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const app::FileDialogRequest&) override { return std::nullopt; }
};

struct NoDialog : db::IDatabaseConfigDialog {
    bool Execute(const std::string&, const std::string&) override { return false; }
    std::string databaseName() const override { return {}; }
    std::string password() const override { return {}; }
};

void BM_CreateAndOpenEmptyDatabase(benchmark::State& state)
{
    auto pattern = (std::filesystem::temp_directory_path() / "ovidat-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder(pattern);
    int run = 0;
    for (auto _ : state) {
        BenchSettings settings;
        settings.name = (folder / ("Ovidat" + std::to_string(run++) + ".fdb")).string();
        SilentInteraction ui;
        NoDialog dialog;
        db::FirebirdConnection database;
        db::Transaction read(database, db::kReadTransactionParams);
        db::DatabaseService service(database, read, settings, ui, dialog,
                                    {folder.string(), folder.string(), "x", folder.string()},
                                    [](const std::exception& e, bool) { return std::string(e.what()); });
        if (!service.OpenDatabase()) state.SkipWithError("the database was not opened");
        benchmark::DoNotOptimize(service.GetVersionDB());
        service.CloseDataBase();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CreateAndOpenEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
