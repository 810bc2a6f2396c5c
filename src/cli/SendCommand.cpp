/*
 * Sends each report named by --report through the workstation module, one at a time. For every
 * ID_RPTI it looks up the report's template, makes that template and then the report current in
 * the module's lists, and calls SendCurrentReport. A failure on one report is printed and the loop
 * goes on, so the exit code is success only if every report was sent.
 */
#include "cli/SendCommand.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "app/DataBaseDataModule.h"
#include "db/Statement.h"

namespace ovidat::cli {
namespace {

// The template of a report, -1 when there is no such report.
std::int64_t templateOfReport(app::TDataBaseDataModule& module, std::int64_t idRpti)
{
    // FIRST 1 yields at most one row. No row means there is no such report, and -1 is returned.
    db::Statement query(module.accessContext().reader(), "SELECT FIRST 1 R.ID_FT FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI");
    query.setInt64("ID_RPTI", idRpti);
    auto rows = query.open();
    return rows.next() ? rows.int64(0U) : -1;
}

// Makes the report current in the module's lists, as the main window has it before "Отправить".
bool selectReport(app::TDataBaseDataModule& module, std::int64_t idRpti, std::ostream& err)
{
    const std::int64_t idFT = templateOfReport(module, idRpti);
    auto& templates = module.templateList();
    // The template is located before the report list is refreshed and the report located. A
    // missing report or template prints one error and returns false.
    templates.RefreshLocalFTList(module.accessContext().reader(), false);
    if (idFT == -1 || !templates.locate(idFT)) {
        err << "No report " << idRpti << " in the database\n";
        return false;
    }
    module.reportStore().RefreshReportList(false);
    return module.reportStore().locateReport(idRpti);
}

}  // namespace

void SendCommand::declare(CLI::App& command)
{
    command.add_option("--report", reports_, "ID_RPTI of a report to send (repeatable)")->required();
    options_.declare(command, true);
}

int SendCommand::run(CliStreams& streams)
{
    WorkstationSession session(streams, input_);
    if (!session.open(options_)) return kExitFailed;
    auto& module = session.module();
    int exitCode = kExitSuccess;
    for (const std::int64_t idRpti : reports_) {
        // sent stays false on any exception, and on any result other than Sent.
        bool sent = false;
        try {
            if (selectReport(module, idRpti, streams.err))
                sent = module.SendCurrentReport() == workflow::SubmissionResult::Sent;
        } catch (...) {
            std::string text;
            // Exceptions go to the module's error handler rather than out of the loop, so the next
            // report is still tried.
            module.errorHandler().ExceptionHandling(std::current_exception(), text, true);
        }
        const auto* report = module.reportStore().currentReport();
        // The current report is checked against idRpti. This keeps a report left current by an
        // earlier iteration from being printed as sent.
        if (sent && report != nullptr && report->ID_RPTI == idRpti) {
            streams.out << idRpti << '\t' << report->TAVRO_GUID << '\n';
        } else {
            streams.err << "Report " << idRpti << " was not sent\n";
            exitCode = kExitFailed;
        }
    }
    return exitCode;
}

}  // namespace ovidat::cli
