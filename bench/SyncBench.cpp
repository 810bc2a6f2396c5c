// Synchronising 500 templates from the reference centre into a fresh embedded
// database, against downloading the same 500 bodies with curl in one run (the
// centre's plain file download, same process, same loopback). Target: the
// synchronisation takes at most twice the curl run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "BenchSupport.h"
#include "CentreServer.h"
#include "InProcessCentre.h"
#include "SampleDataFolder.h"
#include "access/AccessContext.h"
#include "access/AccessRights.h"
#include "app/ExceptionHandling.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"
#include "exchange/CentreConnection.h"
#include "platform/SessionState.h"
#include "reports/ReportStore.h"
#include "reports/TemplateList.h"
#include "workflow/sync/ActivePeriodCache.h"
#include "workflow/sync/TemplateSync.h"

namespace {

namespace fs = std::filesystem;
using namespace ovidat;

// Template identifiers are 500000..500499 in makeDataFolder and in the curl command.
constexpr int kTemplates = 500;
constexpr const char* kLogin = "bench";
constexpr const char* kPassword = "bench";

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces every occurrence. The search resumes after the inserted text, so a replacement that
// contains from is not replaced again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// 500 copies of the small sample template under their own identifiers and
// indexes, published as templates and as plain download files.
fs::path makeDataFolder()
{
    char pattern[] = "/tmp/ovidat-sync-bench-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    centre::createSampleDataFolder(folder, OVIDAT_TEMPLATE_FOLDER, kLogin, kPassword, centre::HashStrength::Minimal);
    // The sample templates are removed, so the centre publishes only the 500 generated ones, and
    // the sync case can demand exactly that count.
    for (const auto& entry : fs::directory_iterator(folder / "templates")) fs::remove(entry.path());
    const std::string small = readAll(fs::path(OVIDAT_TEMPLATE_FOLDER) / "small.xml");
    for (int i = 0; i < kTemplates; ++i) {
        const std::string id = std::to_string(500000 + i);
        // Each copy gets its own ID_FT and index: i = 3 gives 500003 and suffix 3. The
        // replacements change only text that matches those exact attribute strings in the sample.
        std::string text = replaceAll(small, "ID_FT=\"1101\"", "ID_FT=\"" + id + "\"");
        text = replaceAll(text, "INDEX_FT=\"1-т (кратк)\"", "INDEX_FT=\"Б-" + std::to_string(i) + "\"");
        std::ofstream(folder / "templates" / (id + ".xml"), std::ios::binary) << text;
        std::ofstream(folder / "application" / "files" / (id + ".xml"), std::ios::binary) << text;
    }
    return folder;
}

using bench::InProcessCentre;

// The centre and its data folder are created once, on first use, and shared by both cases.
InProcessCentre& sharedCentre()
{
    static InProcessCentre centre(makeDataFolder());
    return centre;
}

// One workstation on a fresh embedded database (personal mode).
struct Station {
    bench::BenchSettings settings;
    bench::SilentInteraction ui;
    bench::NoDialog dialog;
    db::FirebirdConnection database;
    db::Transaction read{database, db::kReadTransactionParams};
    db::Transaction write{database, db::kWriteTransactionParams};
    platform::SessionState session;
    app::ExceptionHandler handler{ui};
    std::unique_ptr<db::DatabaseService> service;
    access::AccessContext context{database, read, write, session, ui, handler};
    access::AccessRights rights{context};
    reports::TemplateList templates;
    reports::ReportStore store{context, rights, templates};

    explicit Station(const fs::path& file)
    {
        settings.name = file.string();
        const std::string folder = file.parent_path().string();
        service = std::make_unique<db::DatabaseService>(
            database, read, settings, ui, dialog, db::DatabaseEnvironment{folder, folder, "x", folder},
            [](const std::exception& e, bool) { return std::string(e.what()); });
        if (!service->OpenDatabase()) throw std::runtime_error("the database was not opened");
        // Personal mode follows what the opened database reports, and the current user is set to
        // 0.
        session.FIsPersonalMode = service->isPersonalMode();
        session.FCurrentUserId = 0;
    }
    ~Station()
    {
        // Any open write transaction is rolled back before the database is closed.
        write.rollbackQuietly();
        service->CloseDataBase();
    }
};

void BM_Sync500Templates(benchmark::State& state)
{
    InProcessCentre& centre = sharedCentre();
    int run = 0;
    for (auto _ : state) {
        // Building the station, the connection and the sync objects is kept out of the timing;
        // only SyncFTFromReceivingCenter is measured.
        state.PauseTiming();
        // A new database file for each run, so every sync starts from an empty database.
        const fs::path file = centre.folder / ("Ovidat" + std::to_string(run++) + ".fdb");
        auto station = std::make_unique<Station>(file);
        exchange::CentreConnection connection({}, &station->session.FAbortProcessNeed);
        connection.setConnectParams({"127.0.0.1", centre.port, kLogin, kPassword, "", ""});
        workflow::ActivePeriodCache periods;
        workflow::TemplateSync sync(station->context, station->rights, station->store, station->templates, connection,
                                    periods);
        state.ResumeTiming();
        std::string error;
        if (!sync.SyncFTFromReceivingCenter(true, true, error, {})) state.SkipWithError(error.c_str());
        state.PauseTiming();
        // The received count is checked untimed; fewer or more than 500 marks the run as an error.
        // The station and its file are then removed, also untimed.
        if (sync.receivedList().size() != kTemplates) state.SkipWithError("not every template was received");
        station.reset();
        fs::remove(file);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Sync500Templates)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Curl500Bodies(benchmark::State& state)
{
    InProcessCentre& centre = sharedCentre();
    // One curl process fetches all 500 bodies over loopback and discards them, and process start
    // is inside the timing. With --fail an HTTP error gives a non-zero exit status, which skips
    // the case.
    std::string command = "curl --silent --fail";
    for (int i = 0; i < kTemplates; ++i)
        command += " http://127.0.0.1:" + std::to_string(centre.port) + "/update/" + std::to_string(500000 + i) + ".xml";
    command += " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
}
BENCHMARK(BM_Curl500Bodies)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
