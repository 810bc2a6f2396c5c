#pragma once

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "TempDir.h"
#include "cli/CliApplication.h"
#include "cli/DbCommand.h"
#include "cli/TerminalInput.h"

namespace ovidat::test {

using AdminRun = CliRun;

// Runs one administration command in-process; `input` is what standard input holds.
template <class Command>
AdminRun runAdmin(const std::vector<std::string>& arguments, const std::string& input = {})
{
    std::istringstream in(input);
    auto command = std::make_unique<Command>();
    command->setInput(cli::TerminalInput(in, false));
    cli::CliApplication application;
    application.add(std::move(command));
    return runApplication(application, arguments);
}

// A new embedded database (personal mode) made by "ovidat-cli db create", with
// a settings folder of its own so that the user's settings file is never read.
class AdminDatabase {
public:
    AdminDatabase() : path_((dir_ / "Ovidat.fdb").string())
    {
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        cli::CliApplication application;
        application.add(std::make_unique<cli::DbCommand>());
        std::ostringstream out, err;
        created_ = application.run({"db", "create", path_}, out, err) == cli::kExitSuccess;
    }
    ~AdminDatabase() { ::unsetenv("XDG_CONFIG_HOME"); }
    bool created() const { return created_; }
    const std::string& path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
    bool created_ = false;
};

}  // namespace ovidat::test
