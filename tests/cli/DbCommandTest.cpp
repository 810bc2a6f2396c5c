/*
 * Tests the db subcommand's create, open and version actions on a database file in a temporary
 * folder; db prepends the subcommand name to each argument list and captures both streams.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "TempDir.h"
#include "cli/CliApplication.h"
#include "cli/DbCommand.h"

namespace ovidat::cli {
namespace {

struct Run {
    int code;
    std::string out;
    std::string err;
};

Run db(const std::vector<std::string>& args)
{
    CliApplication app;
    app.add(std::make_unique<DbCommand>());
    std::ostringstream out, err;
    std::vector<std::string> all{"db"};
    all.insert(all.end(), args.begin(), args.end());
    const int code = app.run(all, out, err);
    return {code, out.str(), err.str()};
}

TEST(DbCommandTest, CreateOpenVersion)
{
    test::TempDir dir;
    const std::string path = (dir / "Ovidat.fdb").string();
    // Before creation the file is absent, so version fails.
    EXPECT_EQ(db({"version", path}).code, kExitFailed);
    auto created = db({"create", path});
    ASSERT_EQ(created.code, kExitSuccess) << created.err;
    // Create reports the version, the mode and the created path; a second create on the same path
    // fails, and an unknown action is a usage error.
    EXPECT_EQ(created.out, "version 6\npersonal mode\ncreated " + path + "\n");
    EXPECT_EQ(db({"create", path}).code, kExitFailed);
    EXPECT_EQ(db({"open", path}).out, "version 6\npersonal mode\n");
    EXPECT_EQ(db({"version", path}).out, "version 6\n");
    EXPECT_EQ(db({"bogus", path}).code, kExitUsage);
}

}  // namespace
}  // namespace ovidat::cli
