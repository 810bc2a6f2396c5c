#pragma once

#include <string>

#include "cli/AdminSession.h"
#include "cli/CliCommand.h"
#include "cli/TerminalInput.h"

namespace ovidat::cli {

// "sync [--new] [--updated]": compares the database's templates with the
// receiving centre's, loads new (--new) and changed (--updated) ones, deletes
// templates the centre withdrew that have no reports, lists those it keeps,
// and loads the active periods. Without options nothing is loaded (templates
// withdrawn without reports are still deleted, as in the program's window).
// One line per centre template: ID_FT, INDEX_FT, version, state, message.
class SyncCommand : public CliCommand {
public:
    std::string name() const override { return "sync"; }
    std::string description() const override { return "Synchronise templates and periods with the receiving centre"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;
    void setInput(TerminalInput input) { input_ = input; }

private:
    bool loadNew_ = false;
    bool loadUpdated_ = false;
    std::string host_;
    int port_ = 0;
    std::string login_;
    AdminOptions options_;
    TerminalInput input_ = TerminalInput::standardInput();
};

}  // namespace ovidat::cli
