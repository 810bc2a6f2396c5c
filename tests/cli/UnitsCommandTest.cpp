/*
 * Tests the units command end to end against a scratch administrative database, driving it through
 * runAdmin as a user would type it. The first test adds, lists and removes units and checks the
 * exact output and messages. The second checks that malformed input is refused with the usage exit
 * code and that a missing database file is reported rather than created.
 */
#include <gtest/gtest.h>

#include "AdminCommandRun.h"
#include "cli/UnitsCommand.h"

namespace ovidat::cli {
namespace {

using test::runAdmin;

TEST(UnitsCommandTest, AddListRemove)
{
    test::AdminDatabase database;
    ASSERT_TRUE(database.created());
    const std::string db = "--database=" + database.path();

    auto added = runAdmin<UnitsCommand>({"units", "add", "100000000001", "--name", "ОАО \r\n Завод", db});
    ASSERT_EQ(added.code, kExitSuccess) << added.err;
    ASSERT_EQ(runAdmin<UnitsCommand>({"units", "add", "100000000002", db}).code, kExitSuccess);
    auto listed = runAdmin<UnitsCommand>({"units", "list", db});
    EXPECT_EQ(listed.code, kExitSuccess);
    // Units are listed one per line as code, tab, name, with an empty name after the tab for a
    // unit added without --name.
    EXPECT_EQ(listed.out, "100000000001\tОАО Завод\n100000000002\t\n");

    // Adding the same code twice is a failure, not a usage error: the input is valid and only the
    // database refuses it.
    auto duplicate = runAdmin<UnitsCommand>({"units", "add", "100000000001", db});
    EXPECT_EQ(duplicate.code, kExitFailed);
    EXPECT_EQ(duplicate.err, "Ошибка: Невозможно завершить операцию.\r\nТакая запись уже существует.\n");

    auto removed = runAdmin<UnitsCommand>({"units", "remove", "100000000002", db});
    EXPECT_EQ(removed.code, kExitSuccess) << removed.err;
    // Removal asks for confirmation on standard error and, with no input given, the command
    // answers "yes" itself.
    EXPECT_EQ(removed.err, "Удалить выбранную организацию (подразделение)? yes\n");
    auto missing = runAdmin<UnitsCommand>({"units", "remove", "100000000002", db});
    EXPECT_EQ(missing.code, kExitFailed);
    EXPECT_NE(missing.err.find("Указанная запись не найдена."), std::string::npos);
    EXPECT_EQ(runAdmin<UnitsCommand>({"units", "list", db}).out, "100000000001\tОАО Завод\n");
}

TEST(UnitsCommandTest, BadInputIsRefusedBeforeTheDatabase)
{
    test::AdminDatabase database;
    const std::string db = "--database=" + database.path();
    // Eleven and thirteen characters, a twelve-character code holding a letter, and the empty
    // string all get the same twelve-character message and the usage exit.
    for (const std::string code : {"10000000000", "1000000000012", "10000000000A", ""}) {
        auto run = runAdmin<UnitsCommand>({"units", "add", code, db});
        EXPECT_EQ(run.code, kExitUsage) << code;
        EXPECT_EQ(run.err, "Код ОКПО должен состоять из 12 символов\n") << code;
    }
    // A 256-character name is refused as a usage error before anything is written.
    EXPECT_EQ(runAdmin<UnitsCommand>({"units", "add", "100000000001", "--name", std::string(256, 'x'), db}).code,
              kExitUsage);
    EXPECT_EQ(runAdmin<UnitsCommand>({"units", "purge", db}).code, kExitUsage);
    // A database path that does not exist fails with "no such database file" instead of creating
    // one.
    auto absent = runAdmin<UnitsCommand>({"units", "list", "--database=" + database.path() + ".missing"});
    EXPECT_EQ(absent.code, kExitFailed);
    EXPECT_NE(absent.err.find("no such database file"), std::string::npos);
    // The database is still empty, so none of the refused adds above reached it.
    EXPECT_EQ(runAdmin<UnitsCommand>({"units", "list", db}).out, "");
}

}  // namespace
}  // namespace ovidat::cli
