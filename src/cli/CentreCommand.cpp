/*
 * Implements the "centre" subcommand, which talks to the receiving centre and reports on the
 * console. Run first builds the connection parameters from the command's options, falling back to
 * the settings storage for each one not given. It then opens a connection that reports errors
 * through an exception handler and messages through StreamMessages, both of which write to the
 * command's streams. With those in place it does one of three things: tests the connection, prints
 * the server's two times, or prints the template list as an aligned table. Any exception is
 * reported to err and ends with the failed exit code.
 */
#include "cli/CentreCommand.h"

#include <CLI/CLI.hpp>

#include <ctime>
#include <iomanip>
#include <ostream>

#include "app/ExceptionHandling.h"
#include "platform/IniStorage.h"
#include "exchange/CentreConnection.h"
#include "exchange/RemoteErrorMessages.h"

namespace ovidat::cli {
namespace {

// Messages of the command go to its streams without the message box's trailing
// spaces: information to out, the rest to err after its caption.
class StreamMessages : public platform::IUserInteraction {
public:
    explicit StreamMessages(CliStreams& streams) : streams_(streams) {}
    void showMessage(const std::string& text, const std::string& caption, platform::MessageIcon icon) override
    {
        std::string shown = text;
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        if (icon == platform::MessageIcon::Information) {
            streams_.out << shown << "\n";
        } else {
            streams_.err << caption << ": " << shown << "\n";
        }
    }
    // Questions are always answered No and file dialogs always return nothing, so nothing the
    // connection asks can wait for a user at the console.
    platform::Answer ask(const std::string&, const std::string&, platform::Buttons, platform::MessageIcon) override
    {
        return platform::Answer::No;
    }
    std::optional<std::string> chooseOpenFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const platform::FileDialogRequest&) override { return std::nullopt; }

private:
    CliStreams& streams_;
};

std::string formatTime(exchange::ContractDateTime time)
{
    // The duration is truncated to whole seconds. gmtime_r then breaks it down as UTC whatever the
    // local zone, and the 32-byte buffer holds the 19 characters of the format plus its
    // terminator.
    const std::time_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Characters (code points) of UTF-8 text, for aligning columns.
std::size_t width(const std::string& text)
{
    std::size_t count = 0;
    // Only UTF-8 continuation bytes (10xxxxxx) are skipped, so each code point counts once. For
    // example, "Версия" is 12 bytes but has width 6.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

void printTable(const std::vector<std::vector<std::string>>& rows, std::ostream& out)
{
    // One width per column, the widest cell seen in any row. Rows may differ in length, and widths
    // grows to the longest row.
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (widths.size() <= i) widths.push_back(0);
            widths[i] = std::max(widths[i], width(row[i]));
        }
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            out << row[i];
            // Each cell except the last in its row is padded to its column's width plus two
            // spaces. For example, "12" in a column of width 5 ("ID_FT") is followed by 5 spaces.
            if (i + 1 < row.size()) out << std::string(widths[i] - width(row[i]) + 2, ' ');
        }
        out << "\n";
    }
}

void printTemplates(const exchange::wire::TemplateList& list, std::ostream& out)
{
    // The header is row 0, so its captions count toward the column widths like any data row.
    std::vector<std::vector<std::string>> rows = {{"ID_FT", "INDEX_FT", "Версия", "Период", "Наименование"}};
    for (const auto& item : list.items())
        rows.push_back({std::to_string(item.templateid()), item.indexft(), std::to_string(item.template_ver()),
                        item.periodft(), item.nameft()});
    printTable(rows, out);
}

}  // namespace

void CentreCommand::declare(CLI::App& command)
{
    // IsMember keeps the action to these three words, so in run anything that is neither "ping"
    // nor "time" is "templates".
    command.add_option("action", action_, "ping | time | templates")
        ->required()
        ->check(CLI::IsMember({"ping", "time", "templates"}));
    command.add_option("--host", host_, "host of the centre (default: the settings file's)");
    // The range check makes 0 impossible from the option, so port_ left at 0 means the option was
    // not given.
    command.add_option("--port", port_, "port of the centre (default: the settings file's)")
        ->check(CLI::Range(1, 65535));
    command.add_option("--login", login_, "login at the centre; the password is read from the terminal");
}

exchange::TConnectParams CentreCommand::connectParams(CliStreams& streams)
{
    const platform::TIniStorage storage;
    exchange::TConnectParams params;
    params.Host = host_.empty() ? storage.ReceivingCenterAddress() : host_;
    params.Port = port_ == 0 ? storage.ReceivingCenterPort() : port_;
    params.Login = login_.empty() ? storage.LoginUser() : login_;
    // The login and password are taken as a pair. Without --login both come from the settings;
    // with --login the password is read from the terminal, and its prompt goes to err so that out
    // holds only results.
    params.Password = login_.empty() ? storage.DaVinci() : input_.secret("Password: ", streams.err).str();
    params.ProxyLogin = storage.ProxyLoginUser();
    params.ProxyPassword = storage.ProxyLoginPsw();
    return params;
}

int CentreCommand::run(CliStreams& streams)
{
    StreamMessages messages(streams);
    app::ExceptionHandler handler(messages);
    handler.addBranch(std::make_unique<exchange::RemoteErrorMessages>());
    exchange::ConnectionHooks hooks;
    // The hooks hold references to handler and messages. They are safe to call only while run's
    // locals live, and the connection that uses them is destroyed inside run.
    hooks.handleError = [&handler](const std::exception& error, bool show) {
        std::string text;
        handler.ExceptionHandling(error, text, show);
        return text;
    };
    hooks.inform = [&messages](const std::string& text, const std::string& caption) {
        messages.showMessage(text, caption, platform::MessageIcon::Information);
    };
    try {
        const exchange::TConnectParams params = connectParams(streams);
        exchange::CentreConnection connection(std::move(hooks), nullptr);
        // Ping passes the parameters to the test directly and returns before setConnectParams. The
        // test's result alone chooses the exit code.
        if (action_ == "ping") return connection.TestConnectToReceivingCenter(params, true) ? kExitSuccess : kExitFailed;
        connection.setConnectParams(params);
        if (action_ == "time") {
            streams.out << "UTC\t" << formatTime(connection.ReceiveService().GetServerUTCTime()) << "\n";
            streams.out << "Server\t" << formatTime(connection.ReceiveService().GetServerTime()) << "\n";
        } else {
            printTemplates(connection.ReceiveService().GetAllTemplateList(), streams.out);
        }
        // This disconnect is reached only on success. When an exception is thrown, the connection
        // is just destroyed as the stack unwinds.
        connection.DisconnectFromReceivingCenter(false);
        return kExitSuccess;
    } catch (const std::exception& error) {
        std::string text;
        // The handler shows the error through StreamMessages, so it goes to err after its caption.
        // The returned text is not used here.
        handler.ExceptionHandling(error, text, true);
        return kExitFailed;
    }
}

}  // namespace ovidat::cli
