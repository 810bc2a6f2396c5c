/*
 * Registers the built-in subcommands, one instance each, on a CliApplication; withDefaultCommands
 * calls it. To add a command, include its header here and add one line below.
 */
#include "cli/CliCommands.h"

#include "cli/CentreCommand.h"
#include "cli/CliApplication.h"
#include "cli/ControlCommand.h"
#include "cli/CryptoCommands.h"
#include "cli/DbCommand.h"
#include "cli/DigestCommand.h"
#include "cli/FormulaCommand.h"
#include "cli/ImportCsvCommand.h"
#include "cli/PrintCommand.h"
#include "cli/ReportCommand.h"
#include "cli/ReportsCommand.h"
#include "cli/StartCommand.h"
#include "cli/SendCommand.h"
#include "cli/SyncCommand.h"
#include "cli/TemplateCommand.h"
#include "cli/TicketsCommand.h"
#include "cli/UnitsCommand.h"
#include "cli/UsersCommand.h"

namespace ovidat::cli {

void registerDefaultCommands(CliApplication& application)
{
    // Ownership of each command passes to the application. The order of these calls is the order
    // in which CliApplication::run adds the subcommands to CLI11, and so the order they appear in
    // the help.
    application.add(std::make_unique<StartCommand>());
    application.add(std::make_unique<DbCommand>());
    application.add(std::make_unique<ImportCsvCommand>());
    application.add(std::make_unique<ReportCommand>());
    application.add(std::make_unique<ReportsCommand>());
    application.add(std::make_unique<UnitsCommand>());
    application.add(std::make_unique<UsersCommand>());
    application.add(std::make_unique<ControlCommand>());
    application.add(std::make_unique<FormulaCommand>());
    application.add(std::make_unique<TemplateCommand>());
    application.add(std::make_unique<PrintCommand>());
    application.add(std::make_unique<DigestCommand>());
    // Sign, verify and encrypt all come from CryptoCommands.h and share the options declared by
    // CryptoOptions.
    application.add(std::make_unique<SignCommand>());
    application.add(std::make_unique<VerifyCommand>());
    application.add(std::make_unique<EncryptCommand>());
    application.add(std::make_unique<CentreCommand>());
    application.add(std::make_unique<SendCommand>());
    application.add(std::make_unique<TicketsCommand>());
    application.add(std::make_unique<SyncCommand>());
}

}  // namespace ovidat::cli
