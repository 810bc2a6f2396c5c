/*
 * Runs the "db" command, which creates, opens or reads the version of a Firebird database named on
 * the command line. RunSettings, StreamInteraction and RefusingDialog adapt the console run to the
 * settings, message and dialog interfaces that DatabaseService expects. The action picks one of
 * three paths. A remote create first builds the database through createOnServer and then opens it
 * like "open". A local create only checks that no file is there before opening. "version" reads
 * the structure version over its own connection and never uses the service.
 */
#include "cli/DbCommand.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <ostream>

#include "platform/DeploymentSettings.h"
#include "platform/UserInteraction.h"
#include "cli/ConsoleWaitNotice.h"
#include "db/DatabaseErrorMessages.h"
#include "db/DatabaseService.h"
#include "db/FirebirdConnection.h"
#include "common/Resources.h"
#include "db/ScriptDB.h"
#include "db/ScriptRunner.h"
#include "db/Transaction.h"

namespace ovidat::cli {

namespace {

// Settings of one command-line run: the database given on the command line.
struct RunSettings : db::IDatabaseSettings {
    // name starts as the path from the command line; updates is the --updates folder, which the
    // service reads back through updateFolder().
    std::string name, updates;
    common::SecretString password;
    std::string databaseName() override { return name; }
    // The service may store a different name here, and run() prints settings.name after a create,
    // so that output shows whatever the service stored.
    void setDatabaseName(const std::string& value) override { name = value; }
    std::string databasePassword() override { return password; }
    // Writes of the password and of the crypto flag are dropped, so nothing the service sets there
    // outlives this run.
    void setDatabasePassword(const std::string&) override {}
    void setInitializedCryptoApiBeforeRun(bool) override {}
    std::string updateFolder() override { return updates; }
};

// Messages go to the error stream; questions are answered "no".
class StreamInteraction : public platform::IUserInteraction {
public:
    explicit StreamInteraction(std::ostream& err) : err_(err) {}
    void showMessage(const std::string& text, const std::string& caption, platform::MessageIcon) override
    {
        // Printed as "caption: text", one line per message.
        err_ << caption << ": " << text << "\n";
    }
    platform::Answer ask(const std::string& text, const std::string&, platform::Buttons, platform::MessageIcon) override
    {
        err_ << text << "\n";
        // Every question the service asks is printed and declined.
        return platform::Answer::No;
    }
    // No file is ever chosen: both choosers return nullopt.
    std::optional<std::string> chooseOpenFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const platform::FileDialogRequest&) override { return std::nullopt; }

private:
    std::ostream& err_;
};

// No dialog on the command line: the reason is printed and the opening ends.
class RefusingDialog : public db::IDatabaseConfigDialog {
public:
    explicit RefusingDialog(std::ostream& err) : err_(err) {}
    bool Execute(const std::string& path, const std::string& message) override
    {
        // Prints "path: message" and returns false, so whatever needed the dialog ends instead of
        // asking for other settings.
        err_ << path << ": " << message << "\n";
        return false;
    }
    std::string databaseName() const override { return {}; }
    std::string password() const override { return {}; }

private:
    std::ostream& err_;
};

// Turns an error into text: a known database error gets its message from databaseErrorMessage,
// anything else gets what(). If that translation throws, the thrown exception's text is used. The
// text goes to err only when show is set, and it is always returned for the service's error
// callback.
std::string handle(const std::exception& error, bool show, std::ostream& err)
{
    std::string text;
    try {
        text = db::databaseErrorMessage(error).value_or(error.what());
    } catch (const std::exception& general) {
        text = general.what();
    }
    if (show) err << text << "\n";
    return text;
}

// The version without applying anything.
int printVersion(RunSettings& settings, CliStreams& streams)
{
    try {
        // The notice is declared before the connection, so it is destroyed after it, and the
        // connection's pointer to it stays valid while the connection lives.
        ConsoleWaitNotice notice(streams.err);
        db::FirebirdConnection database({settings.name, "OVIDAT", settings.password});
        database.params().waitObserver = &notice;
        database.open();
        db::Transaction read(database, db::kReadTransactionParams);
        // Reads the version through a read transaction only; a failure anywhere in opening or
        // reading ends up in handle and gives kExitFailed.
        streams.out << "version " << db::TScriptDB(database, read, {}, [] {}).VersionDB() << "\n";
        return kExitSuccess;
    } catch (const std::exception& error) {
        handle(error, true, streams.err);
        return kExitFailed;
    }
}

// A database on a server is made there with the program's schema (the server decides where
// it may create files); a half-built one is dropped again. A local file is made by the
// database service below, as the program makes its default database.
bool createOnServer(RunSettings& settings, std::ostream& err)
{
    // Declared outside the try so that the catch can still close it quietly after any failure.
    db::FirebirdConnection creator({settings.name, "OVIDAT", settings.password});
    try {
        creator.create();
        try {
            db::Transaction transaction(creator, db::kWriteTransactionParams);
            db::ScriptRunner(creator, transaction, db::ScriptRunner::Mode::AutoCommit)
                .run(std::string(common::Resources::find("CreateDBScript").value_or("")));
            transaction.commit();
        } catch (...) {
            // Any failure after create() drops the new database before rethrowing, so no
            // half-built database stays on the server.
            creator.dropDatabase();
            throw;
        }
        // Closed on success before run() opens the same database again through the service.
        creator.close();
        return true;
    } catch (const std::exception& error) {
        creator.closeQuietly();
        handle(error, true, err);
        return false;
    }
}

}  // namespace

void DbCommand::declare(CLI::App& command)
{
    // CLI11 rejects any action other than the three listed before run() is reached.
    command.add_option("action", action_, "create | open | version")
        ->required()
        ->check(CLI::IsMember({"create", "open", "version"}));
    command.add_option("path", path_, "database file or connection string")->required();
    password_.declare(command, "password of the database user OVIDAT");
    command.add_option("--updates", updateFolder_, "folder of update scripts (*.usf) to apply");
}

int DbCommand::run(CliStreams& streams)
{
    // The installation password is loaded first: it is the fallback when no password option was
    // given, and it is also handed to the service.
    const std::string installation = platform::DeploymentSettings::load().installationPassword();
    RunSettings settings;
    settings.name = path_;
    try {
        // An unreadable password source, such as a bad descriptor or a missing variable, ends the
        // run here with kExitFailed.
        settings.password = password_.read(input_, streams.err, "Password of OVIDAT: ").value_or(installation);
    } catch (const std::exception& error) {
        streams.err << error.what() << "\n";
        return kExitFailed;
    }
    settings.updates = updateFolder_;
    StreamInteraction ui(streams.err);
    RefusingDialog dialog(streams.err);
    // The notice is declared before the connection so that it outlives the pointer stored in the
    // connection's params.
    ConsoleWaitNotice notice(streams.err);
    db::FirebirdConnection database;
    database.params().waitObserver = &notice;
    db::Transaction read(database, db::kReadTransactionParams);
    // The folder that holds the database file, taken from the absolute path, is used for all four
    // folders given to the service. For example, "data/x.fdb" run from /home/u gives /home/u/data.
    const std::string folder = std::filesystem::absolute(path_).parent_path().string();
    db::DatabaseService service(database, read, settings, ui, dialog, {folder, folder, installation, folder},
                                [&](const std::exception& e, bool show) { return handle(e, show, streams.err); });
    if (action_ == "create" && db::FirebirdConnection::isRemoteName(path_)) {
        // A remote create builds the database on the server and then falls through to be opened
        // like "open".
        if (!createOnServer(settings, streams.err)) return kExitFailed;
    } else if (action_ == "create") {
        // A local create refuses a path that already exists. Otherwise it goes on to OpenDatabase
        // with the file still absent.
        if (std::filesystem::exists(path_)) {
            streams.err << db::kMsgFileExists << "\n";
            return kExitFailed;
        }
    } else if (!db::FirebirdConnection::isRemoteName(path_) && !std::filesystem::exists(path_)) {
        streams.err << path_ << ": no such database file\n";
        return kExitFailed;
    }
    // version returns before the service is used, so no updates are applied.
    if (action_ == "version") return printVersion(settings, streams);
    if (!service.OpenDatabase()) return kExitFailed;
    streams.out << "version " << service.GetVersionDB() << "\n";
    // Printed only after a successful open, together with the version the service reports.
    streams.out << (service.isPersonalMode() ? "personal mode" : "server mode") << "\n";
    if (action_ == "create") streams.out << "created " << settings.name << "\n";
    // Closed explicitly before the success exit code is returned.
    service.CloseDataBase();
    return kExitSuccess;
}

}  // namespace ovidat::cli
