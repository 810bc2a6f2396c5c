/*
 * Runs the tickets command. It opens a workstation session and has the module load tickets for one
 * document or for all waiting ones. It then lists every report version with a TAVRO_GUID, keeping
 * only the given document when one was named, each with its state's text. The exit code comes from
 * the load result, unless listing itself fails.
 */
#include "cli/TicketsCommand.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "app/DataBaseDataModule.h"
#include "db/Statement.h"
#include "workflow/ReportStates.h"

namespace ovidat::cli {

void TicketsCommand::declare(CLI::App& command)
{
    command.add_option("--document", document_, "TAVRO_GUID of one sent version (default: every waiting one)");
    options_.declare(command, false);
}

int TicketsCommand::run(CliStreams& streams)
{
    WorkstationSession session(streams, input_);
    if (!session.open(options_)) return kExitFailed;
    auto& module = session.module();
    // The result is kept and judged only after the listing, so the list is printed even when the
    // load failed or a version was locked.
    const std::uint8_t result = module.LoadTickets(document_, true);
    try {
        db::Statement query(module.accessContext().reader(),
                            "SELECT R.ID_RPTI, R.TAVRO_GUID, R.STATE FROM REPORTS R WHERE R.TAVRO_GUID IS NOT NULL "
                            "ORDER BY R.ID_RPTI, R.DATE_RPTI");
        auto rows = query.open();
        // Rows come ordered by ID_RPTI, then DATE_RPTI; the --document filter is applied here
        // rather than in the query.
        while (rows.next()) {
            const std::string guid = rows.text(1U);
            if (!document_.empty() && guid != document_) continue;
            streams.out << rows.int64(0U) << '\t' << guid << '\t'
                        << workflow::ReportStateText(static_cast<int>(rows.int64(2U))) << '\n';
        }
    } catch (...) {
        // Any exception from the query or the listing goes to the module's error handler with
        // showing on, and the run fails with exit code 1.
        module.errorHandler().handleCurrent(true);
        return kExitFailed;
    }
    return result == workflow::kTicketsFailed || result == workflow::kTicketsLocked ? kExitFailed : kExitSuccess;
}

}  // namespace ovidat::cli
