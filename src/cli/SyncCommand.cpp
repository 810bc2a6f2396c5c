/*
 * Runs the sync command. After an administrator session opens, it builds the centre's connection
 * parameters from the options or the settings file. It connects through a CentreConnection whose
 * errors become text via the session's error handler, which gains the remote-message branch first.
 * It then runs TemplateSync over a fresh template list, report store and period cache. The
 * received rows are printed, then one line for each template the list marks as withdrawn. The exit
 * code is 1 when the centre's list was not received or any received row ended in the error state.
 */
#include "cli/SyncCommand.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "access/AccessContext.h"
#include "app/ExceptionHandling.h"
#include "exchange/CentreConnection.h"
#include "exchange/RemoteErrorMessages.h"
#include "platform/IniStorage.h"
#include "platform/SessionState.h"
#include "reports/ReportStore.h"
#include "reports/TemplateList.h"
#include "workflow/sync/ActivePeriodCache.h"
#include "workflow/sync/TemplateSync.h"

namespace ovidat::cli {
namespace {

// Keeps a message within one tab-separated column: each CRLF pair becomes one space, then every
// remaining LF and tab does too, so "a\r\nb\tc" becomes "a b c".
std::string oneLine(std::string text)
{
    // The search resumes at the replaced position; the single space put there cannot start another
    // CRLF match.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, " ");
    for (char& c : text)
        if (c == '\n' || c == '\t') c = ' ';
    return text;
}

void printRows(const workflow::TemplateSync& sync, std::ostream& out)
{
    for (const auto& row : sync.receivedList())
        out << row.Id_FT << '\t' << row.Index_FT << '\t' << row.Ver_Template << '\t'
            << workflow::TemplateStateText(row.State) << '\t' << oneLine(row.TextMessage) << '\n';
}

}  // namespace

void SyncCommand::declare(CLI::App& command)
{
    command.add_flag("--new", loadNew_, "load the templates the database does not have yet");
    command.add_flag("--updated", loadUpdated_, "load the templates the centre has a new version of");
    command.add_option("--host", host_, "host of the centre (default: the settings file's)");
    command.add_option("--port", port_, "port of the centre (default: the settings file's)")->check(CLI::Range(1, 65535));
    command.add_option("--login", login_, "login at the centre; the password is read from the terminal");
    options_.declare(command);
}

int SyncCommand::run(CliStreams& streams)
{
    AdminSession session(streams, input_);
    if (!session.open(options_)) return kExitFailed;
    session.errorHandler().addBranch(std::make_unique<exchange::RemoteErrorMessages>());
    exchange::ConnectionHooks hooks;
    // Gives the connection the text the session's handler produced for the exception; the show
    // flag is passed on unchanged.
    hooks.handleError = [&session](const std::exception& error, bool show) {
        std::string text;
        session.errorHandler().ExceptionHandling(error, text, show);
        return text;
    };
    const platform::TIniStorage storage;
    exchange::TConnectParams params;
    params.Host = host_.empty() ? storage.ReceivingCenterAddress() : host_;
    // Zero means --port was not given, since the option's range check rejects 0.
    params.Port = port_ == 0 ? storage.ReceivingCenterPort() : port_;
    params.Login = login_.empty() ? storage.LoginUser() : login_;
    // With --login the password is read through the terminal input, and a closed input raises an
    // error there; without it, login and password both come from the settings file.
    params.Password = login_.empty() ? storage.DaVinci() : input_.secret("Password: ", streams.err).str();
    params.ProxyLogin = storage.ProxyLoginUser();
    params.ProxyPassword = storage.ProxyLoginPsw();
    exchange::CentreConnection centre(std::move(hooks), &session.context().session.FAbortProcessNeed);
    centre.setConnectParams(params);

    reports::TemplateList templates;
    reports::ReportStore store(session.context(), session.rights(), templates);
    workflow::ActivePeriodCache periods;
    workflow::TemplateSync sync(session.context(), session.rights(), store, templates, centre, periods);
    const workflow::SyncOutcome outcome =
        sync.CheckAndUpdateFTFromReceivingCenter(loadNew_, loadUpdated_, loadNew_ || loadUpdated_);
    if (!outcome.received) {
        streams.err << "The centre's template list was not received\n";
        return kExitFailed;
    }
    printRows(sync, streams.out);
    bool failed = false;
    // Only rows in the error state fail the run; all other states still give exit code 0.
    for (const auto& row : sync.receivedList()) failed = failed || row.State == workflow::tsError;
    // Withdrawn templates still in the local list get their own line; the empty version field
    // gives the doubled tab.
    for (const auto& item : templates.items())
        if (templates.isWithdrawn(item.ID_FT))
            streams.out << item.ID_FT << '\t' << item.INDEX_FT << "\t\t"
                        << workflow::TemplateStateText(workflow::tsDeletedAtCentre)
                        << "\tФорма удалена с принимающего центра; по ней есть отчеты, новые отчеты создать нельзя.\n";
    return failed ? kExitFailed : kExitSuccess;
}

}  // namespace ovidat::cli
