/*
 * Opens a database for a command-line administration run and logs the operator in, with every
 * message routed to the error stream. AdminSession owns a State whose members are built in
 * declaration order: the console interaction, the refusing dialog, the handler and the wait
 * notice, then the connection, its read and write transactions, and the access context and rights
 * over them. open resolves the database name and password, builds the DatabaseService, opens the
 * database, records personal mode and then calls login. The context and rights read the session
 * that open and login fill.
 */
#include "cli/AdminSession.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>

#include "access/AccessContext.h"
#include "access/AccessRights.h"
#include "app/ExceptionHandling.h"
#include "platform/IniStorage.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "cli/ConsoleWaitNotice.h"
#include "cli/TerminalInput.h"
#include "db/DatabaseErrorBranch.h"
#include "db/DatabaseService.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"
#include "db/UserIdentification.h"

namespace ovidat::cli {

namespace {

constexpr const char* kMsgNotIdentified = "Имя пользователя или пароль указаны неверно";

// Messages go to the error stream without the message box's trailing spaces;
// questions are printed and answered "yes".
class CommandInteraction : public platform::IUserInteraction {
public:
    explicit CommandInteraction(std::ostream& err) : err_(err) {}
    void showMessage(const std::string& text, const std::string& caption, platform::MessageIcon) override
    {
        // Caption and text go on one line, and the icon is ignored.
        err_ << caption << ": " << withoutTrailingSpaces(text) << "\n";
    }
    platform::Answer ask(const std::string& text, const std::string&, platform::Buttons, platform::MessageIcon) override
    {
        // Every question is answered Yes, and the printed line shows the text followed by "yes".
        err_ << withoutTrailingSpaces(text) << " yes\n";
        return platform::Answer::Yes;
    }
    // File dialogs never choose a file.
    std::optional<std::string> chooseOpenFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const platform::FileDialogRequest&) override { return std::nullopt; }

private:
    static std::string withoutTrailingSpaces(std::string text)
    {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    std::ostream& err_;
};

// The database of this run: the one given, with the settings file's password.
struct RunSettings : db::IDatabaseSettings {
    // open fills name and password; the setters other than setDatabaseName drop their values, and
    // the update folder is empty.
    std::string name, password;
    std::string databaseName() override { return name; }
    void setDatabaseName(const std::string& value) override { name = value; }
    std::string databasePassword() override { return password; }
    void setDatabasePassword(const std::string&) override {}
    void setInitializedCryptoApiBeforeRun(bool) override {}
    std::string updateFolder() override { return {}; }
};

// No dialog on the command line: the reason is printed and the opening ends.
class RefusingDialog : public db::IDatabaseConfigDialog {
public:
    explicit RefusingDialog(std::ostream& err) : err_(err) {}
    bool Execute(const std::string& path, const std::string& message) override
    {
        err_ << path << ": " << message << "\n";
        // Returning false ends the database opening instead of asking for other settings.
        return false;
    }
    std::string databaseName() const override { return {}; }
    std::string password() const override { return {}; }

private:
    std::ostream& err_;
};

}  // namespace

void AdminOptions::declare(CLI::App& command)
{
    command.add_option("--database", database, "database file or connection string (default: from the settings)");
    command.add_option("--operator", login, "your login in server mode (default: from the settings)");
}

struct AdminSession::State {
    // Members initialise in declaration order, so ui exists before the handler, and the connection
    // before the transactions, context and rights that refer to it.
    explicit State(std::ostream& err) : ui(err), dialog(err), handler(ui), notice(err)
    {
        // The wait notice is attached to the connection's parameters before any connection
        // attempt.
        connection.params().waitObserver = &notice;
    }

    CommandInteraction ui;
    RefusingDialog dialog;
    app::ExceptionHandler handler;
    ConsoleWaitNotice notice;
    RunSettings settings;
    platform::SessionState session;
    db::FirebirdConnection connection;
    db::Transaction read{connection, db::kReadTransactionParams};
    db::Transaction write{connection, db::kWriteTransactionParams};
    std::unique_ptr<db::DatabaseService> service;
    access::AccessContext context{connection, read, write, session, ui, handler};
    access::AccessRights rights{context};
};

AdminSession::AdminSession(CliStreams& streams, TerminalInput& input)
    : streams_(streams), input_(input), state_(std::make_unique<State>(streams.err))
{
    // The branch reaches the connection through a lambda over this; the State is owned by this
    // session and lives as long as the handler.
    state_->handler.addBranch(std::make_unique<db::DatabaseErrorBranch>([this] { return &state_->connection; }));
}

app::ExceptionHandler& AdminSession::errorHandler()
{
    return state_->handler;
}

AdminSession::~AdminSession()
{
    // An uncommitted write is rolled back first; the database is closed only when a service was
    // built and the connection is open, since open can stop before either.
    state_->write.rollbackQuietly();
    if (state_->service && state_->connection.isOpen()) state_->service->CloseDataBase();
}

bool AdminSession::open(const AdminOptions& options)
{
    platform::TIniStorage storage(&state_->ui);
    auto& settings = state_->settings;
    settings.name = options.database.empty() ? storage.DBName() : options.database;
    // The database password always comes from the settings, also when --database is given.
    settings.password = storage.Taimyr();
    // A remote name is not checked on disk; a local path that does not exist ends open before any
    // connection.
    if (!db::FirebirdConnection::isRemoteName(settings.name) && !std::filesystem::exists(settings.name)) {
        streams_.err << settings.name << ": no such database file\n";
        return false;
    }
    // The database's absolute parent folder fills every folder of the environment; for example
    // data/a.fdb run from /work gives /work/data.
    const std::string folder = std::filesystem::absolute(settings.name).parent_path().string();
    state_->service =
        std::make_unique<db::DatabaseService>(state_->connection, state_->read, settings, state_->ui, state_->dialog,
                                              db::DatabaseEnvironment{folder, folder, settings.password, folder},
                                              [this](const std::exception& error, bool show) {
                                                  std::string text;
                                                  state_->handler.ExceptionHandling(error, text, show);
                                                  return text;
                                              });
    if (!state_->service->OpenDatabase()) return false;
    // Personal mode is read from the opened database and decides how login identifies.
    state_->session.FIsPersonalMode = state_->service->isPersonalMode();
    return login(options);
}

bool AdminSession::login(const AdminOptions& options)
{
    auto& session = state_->session;
    // In personal mode identification runs with empty login and password, and nothing is read from
    // the terminal.
    if (session.FIsPersonalMode) return db::IsIdentifiedUser(state_->connection, session, {}, {});
    const std::string login =
        options.login.empty() ? platform::TIniStorage(&state_->ui).ApplicationLoginUser() : options.login;
    // The prompt goes to the error stream, and the password is read through TerminalInput.
    const std::string password = input_.secret("Password of " + login + ": ", streams_.err);
    if (db::IsIdentifiedUser(state_->connection, session, login, password)) return true;
    streams_.err << kMsgNotIdentified << "\n";
    return false;
}

bool AdminSession::require(std::int64_t function)
{
    return state_->rights.IsAccessExist(function, {}, true);
}

access::AccessContext& AdminSession::context()
{
    return state_->context;
}

access::AccessRights& AdminSession::rights()
{
    return state_->rights;
}

platform::IUserInteraction& AdminSession::ui()
{
    return state_->ui;
}

bool AdminSession::personalMode() const
{
    return state_->session.FIsPersonalMode;
}

void AdminSession::showCurrentError()
{
    // The true flag asks the handler to show the message, which the console interaction prints to
    // the error stream.
    state_->handler.handleCurrent(true);
}

}  // namespace ovidat::cli
