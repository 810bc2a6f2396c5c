// The rights check on a database of an organisation with many users: every
// guarded command asks it, so it must stay well under a millisecond.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "access/AccessContext.h"
#include "access/AccessRights.h"
#include "app/ExceptionHandling.h"
#include "platform/SessionState.h"
#include "BenchSupport.h"
#include "db/DatabaseService.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"

namespace {

using namespace ovidat;

constexpr int kUsers = 1000;
constexpr int kTemplates = 100;
constexpr int kUnits = 200;
constexpr int kScopeRowsPerRight = 50;  // two rights per user: 100,000 scope rows

using bench::BenchSettings;
using bench::NoDialog;
using bench::SilentInteraction;

// Templates, units, users 1..1000, a role with functions 7 and 9; every user
// holds function 5 and the role, each right with 50 scope rows: the user's
// unit with 50 templates.
constexpr const char* kSeedSql = R"(EXECUTE BLOCK AS
DECLARE I INTEGER; DECLARE U INTEGER; DECLARE R INTEGER;
BEGIN
  I = 1;
  WHILE (I <= 100) DO BEGIN
    INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT) VALUES (:I, 'T' || :I, 'Template ' || :I);
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 200) DO BEGIN
    INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES (LPAD(:I, 12, '0'), 'Unit ' || :I);
    I = I + 1;
  END
  INSERT INTO ROLES (ID_ROLE, NAME) VALUES (1, 'Coordinators');
  INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (7, 1);
  INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (9, 1);
  U = 1;
  WHILE (U <= 1000) DO BEGIN
    INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (:U, 'user' || :U, 'User ' || :U);
    R = 2 * U;
    INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (:R - 1, :U, 5);
    INSERT INTO USERRIGHTS (ID, ID_USER, ID_ROLE) VALUES (:R, :U, 1);
    I = 1;
    WHILE (I <= 50) DO BEGIN
      INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN)
        VALUES (:R - 1, MOD(:U + :I, 100) + 1, LPAD(MOD(:U, 200) + 1, 12, '0'));
      INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN)
        VALUES (:R, MOD(:U + :I, 100) + 1, LPAD(MOD(:U, 200) + 1, 12, '0'));
      I = I + 1;
    END
    U = U + 1;
  END
END)";

// One database for all cases, removed at exit.
class RightsDatabase {
public:
    RightsDatabase()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "ovidat-access-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        settings_.name = (folder_ / "Ovidat.fdb").string();
        service_ = std::make_unique<db::DatabaseService>(
            database_, read_, settings_, ui_, dialog_,
            db::DatabaseEnvironment{folder_.string(), folder_.string(), "x", folder_.string()},
            [](const std::exception& e, bool) { return std::string(e.what()); });
        if (!service_->OpenDatabase()) throw std::runtime_error("the database was not created");
        db::Transaction seed(database_, db::kWriteTransactionParams);
        seed.start();
        database_.executeImmediate(seed, kSeedSql);
        seed.commit();
        session_.FIsPersonalMode = false;  // the checks run as on a server
        if (!read_.isActive()) read_.start();
    }
    ~RightsDatabase()
    {
        service_->CloseDataBase();
        std::filesystem::remove_all(folder_);
    }

    access::AccessRights& rights() { return rights_; }
    static std::string unitOf(int user)
    {
        return std::string(12 - std::to_string(user % kUnits + 1).size(), '0') + std::to_string(user % kUnits + 1);
    }
    static std::int64_t templateOf(int user, int row) { return (user + row) % kTemplates + 1; }

private:
    std::filesystem::path folder_;
    BenchSettings settings_;
    SilentInteraction ui_;
    NoDialog dialog_;
    db::FirebirdConnection database_;
    db::Transaction read_{database_, db::kReadTransactionParams};
    db::Transaction write_{database_, db::kWriteTransactionParams};
    std::unique_ptr<db::DatabaseService> service_;
    platform::SessionState session_;
    app::ExceptionHandler handler_{ui_};
    access::AccessContext context_{database_, read_, write_, session_, ui_, handler_};
    access::AccessRights rights_{context_};
};

RightsDatabase& rightsDatabase()
{
    static RightsDatabase database;
    return database;
}

void check(benchmark::State& state, std::int64_t function, std::int64_t templateId, bool expected)
{
    auto& database = rightsDatabase();
    constexpr int kUser = 500;
    const std::string unit = RightsDatabase::unitOf(kUser);
    if (database.rights().IsAccessExist(function, unit, false, kUser, templateId) != expected) {
        state.SkipWithError("unexpected answer");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(database.rights().IsAccessExist(function, unit, false, kUser, templateId));
    }
}

// Function 6 through the directly granted function 5, for a template in scope.
void BM_IsAccessExist_Granted(benchmark::State& state)
{
    check(state, access::kFuncViewReport, RightsDatabase::templateOf(500, 50), true);
}
// Function 9 through the role.
void BM_IsAccessExist_GrantedByRole(benchmark::State& state)
{
    check(state, access::kFuncSetCoordination, RightsDatabase::templateOf(500, 1), true);
}
// Function 6 for a template outside every scope row: all rights are looked at.
void BM_IsAccessExist_RefusedByScope(benchmark::State& state)
{
    check(state, access::kFuncViewReport, RightsDatabase::templateOf(500, 51), false);
}
// A function the user does not hold at all.
void BM_IsAccessExist_RefusedFunction(benchmark::State& state)
{
    check(state, access::kFuncSendReport, RightsDatabase::templateOf(500, 1), false);
}

BENCHMARK(BM_IsAccessExist_Granted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsAccessExist_GrantedByRole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsAccessExist_RefusedByScope)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsAccessExist_RefusedFunction)->Unit(benchmark::kMicrosecond);

}  // namespace
