/*
 * Implements the reports list action. It opens an administrator session, loads the template list
 * and locates the requested template. It then refreshes the report store and prints its rows as
 * tab-separated lines. The store is built over the template list, and the template is located
 * before RefreshReportList is called.
 */
#include "cli/ReportsCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <ostream>

#include "access/AccessContext.h"
#include "workflow/ReportStates.h"
#include "reports/ReportStore.h"
#include "reports/TemplateList.h"

namespace ovidat::cli {

namespace {

std::string dateText(const db::DbTimestamp& d)
{
    char text[32];
    // Writes zero-padded day.month.year hours:minutes:seconds into the buffer; snprintf truncates
    // anything past 31 characters.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", d.day, d.month, d.year, d.hours, d.minutes,
                  d.seconds);
    return text;
}

void printReports(const std::vector<reports::ReportVersionRow>& rows, std::ostream& out)
{
    for (const auto& row : rows) {
        out << row.ID_RPTI << '\t' << row.CODE_ESN << '\t' << row.ID_P << '\t' << row.ID_REF << '\t'
            << dateText(row.DATE_RPTI) << '\t' << workflow::ReportStateText(row.STATE) << '\t'
            << (row.STATUS == 1 ? "Проверен" : "Требует проверки") << '\t' << row.NAME << '\n';
    }
}

}  // namespace

void ReportsCommand::declare(CLI::App& command)
{
    command.add_option("action", action_, "list")->required()->check(CLI::IsMember({"list"}));
    command.add_option("--template", templateId_, "ID_FT of the template")->required();
    options_.declare(command);
}

int ReportsCommand::run(CliStreams& streams)
{
    AdminSession session(streams, input_);
    if (!session.open(options_)) return kExitFailed;
    reports::TemplateList templates;
    reports::ReportStore store(session.context(), session.rights(), templates);
    // Any exception while loading is shown through the session and ends with a failure code, and
    // nothing is printed to out.
    try {
        templates.RefreshLocalFTList(session.context().reader(), false);
        // An unknown ID_FT stops the run before the report list is loaded.
        if (!templates.locate(templateId_)) {
            streams.err << "No template " << templateId_ << " in the database\n";
            return kExitFailed;
        }
        store.RefreshReportList(false);
    } catch (...) {
        session.showCurrentError();
        return kExitFailed;
    }
    printReports(store.reports(), streams.out);
    return kExitSuccess;
}

}  // namespace ovidat::cli
