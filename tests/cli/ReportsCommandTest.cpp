/*
 * Checks that reports list prints one line per report, taken from its newest stored version. seed
 * opens a Firebird connection to the test database and runs each statement inside one write
 * transaction. It commits at the end, so the rows exist before the command runs.
 */
#include <gtest/gtest.h>

#include "AdminCommandRun.h"
#include "cli/ReportsCommand.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"

namespace ovidat::cli {
namespace {

using test::runAdmin;

void seed(const std::string& path, const std::vector<std::string>& statements)
{
    db::FirebirdConnection connection(db::ConnectionParams{path, "OVIDAT", "x"});
    connection.open();
    db::Transaction transaction(connection, db::kWriteTransactionParams);
    transaction.start();
    for (const auto& sql : statements) connection.executeImmediate(transaction, sql);
    transaction.commit();
}

TEST(ReportsCommandTest, ListsTheNewestVersionOfEachReport)
{
    test::AdminDatabase database;
    ASSERT_TRUE(database.created());
    // Two REPORTS rows share ID_RPTI 1. The later one, with STATE 3 and STATUS 1, is the one the
    // listing must show.
    seed(database.path(),
         {"INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT) VALUES (10, 'Ф1', 'Форма')",
          "INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('100000000001', 'Завод')",
          "INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, STATE) VALUES (1, '100000000001', "
          "7, 10, '2026-03-01 10:00:00', -1, 0)",
          "INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, STATE, STATUS) VALUES (1, "
          "'100000000001', 7, 10, '2026-03-02 11:30:05', -1, 3, 1)"});
    const std::string db = "--database=" + database.path();
    auto listed = runAdmin<ReportsCommand>({"reports", "list", "--template", "10", db});
    EXPECT_EQ(listed.code, kExitSuccess) << listed.err;
    // The fields are tab-separated: report id, unit code, ID_P, ID_REF, timestamp, state text,
    // status text and unit name.
    EXPECT_EQ(listed.out, "1\t100000000001\t7\t-1\t02.03.2026 11:30:05\tОтправлен\tПроверен\tЗавод\n");

    // A template with no reports gives empty output and a failed exit code. Leaving out --template
    // is a usage error.
    auto missing = runAdmin<ReportsCommand>({"reports", "list", "--template", "11", db});
    EXPECT_EQ(missing.code, kExitFailed);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(runAdmin<ReportsCommand>({"reports", "list", db}).code, kExitUsage);
}

}  // namespace
}  // namespace ovidat::cli
