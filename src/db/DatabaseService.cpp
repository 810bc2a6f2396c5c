/*
 * Opens, checks and creates the program's database around one shared connection and read
 * transaction. OpenDatabase repeats connectOnce until it reports Opened or Failed; each failed
 * attempt either offers to replace a file that is not a database, creates a missing embedded file,
 * or shows the connection dialog, whose answers change the name and password the next attempt
 * uses. CreateLocalDatabase checks the name, redirects to the program's folder and then to the
 * fallback folder when the target folder is missing, and hands the path to createDatabaseFile.
 * That function builds the file under a temporary name while holding a lock, and only then renames
 * it into place. currentDataBase_ tells error handling which connection to close: the probe during
 * TestConnectToDatabase, the main connection otherwise.
 */
#include "db/DatabaseService.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/UserInteraction.h"
#include "common/AtomicFile.h"
#include "common/PathLock.h"
#include "common/Errors.h"
#include "common/Resources.h"
#include "db/DatabaseErrorMessages.h"
#include "db/EmbeddedMode.h"
#include "db/FirebirdConnection.h"
#include "db/ScriptDB.h"
#include "db/ScriptRunner.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::db {

namespace fs = std::filesystem;

namespace {

// Characters that no file name may hold on any system the database may be copied to.
bool hasBadFileNameCharacters(const std::string& name)
{
    for (unsigned char c : name) {
        // Control characters below 32 and the listed characters are rejected: "a:b.fdb" and
        // "a?.fdb" both give true.
        if (c < 32 || std::string_view("<>:\"\\|?*").find(static_cast<char>(c)) != std::string_view::npos) return true;
    }
    return false;
}

bool isFolder(const fs::path& folder)
{
    std::error_code ec;
    // An empty path, or one whose check fails, counts as no folder.
    return !folder.empty() && fs::is_directory(folder, ec);
}

std::string format(std::string text, const std::string& first, const std::string& second = {})
{
    auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, first);
    // The second search starts after the inserted first argument, so a first argument that
    // contains "%s" is not replaced as well.
    at = text.find("%s", at == std::string::npos ? 0 : at + first.size());
    if (at != std::string::npos) text.replace(at, 2, second);
    return text;
}

// A file that was read and cannot be a Firebird database: empty, shorter than
// a page, or without the header page's mark (page type 1, a Firebird on-disk
// structure version) at its start. A file that cannot be read is no such case.
bool isNotADatabase(const std::string& fileName)
{
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec)) return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) return false;
    unsigned char header[20] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (in.bad()) return false;
    // A file with fewer than 20 bytes, including an empty one, is taken to be no database.
    if (in.gcount() < static_cast<std::streamsize>(sizeof header)) return true;
    // Both fields are little-endian: bytes 0x00 0x10 at 16 and 17 give a page size of 4096.
    const unsigned pageSize = header[16] | (header[17] << 8);
    const unsigned ods = header[18] | (header[19] << 8);
    const bool firebirdOds = (ods & 0x8000u) != 0 && (ods & 0x7FFFu) >= 8 && (ods & 0x7FFFu) <= 13;
    // The file must also be at least one page long: a 4096-byte page size with a 3000-byte file
    // gives true.
    return header[0] != 1 || !firebirdOds || pageSize < 1024 || fs::file_size(fileName, ec) < pageSize;
}

// A name beside the file for keeping it: NAME.damaged-YYYYMMDD-HHMMSS[-N].
std::string asideName(const std::string& fileName)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = fileName + ".damaged-" + stamp;
    std::string name = base;
    std::error_code ec;
    // Existing names get a counter from 2 upward: NAME.damaged-20240101-120000, then -2, -3 and so
    // on until a free name is found.
    for (int n = 2; fs::exists(name, ec); ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

DatabaseService::DatabaseService(FirebirdConnection& database, Transaction& readTransaction,
                                 IDatabaseSettings& settings, platform::IUserInteraction& ui,
                                 IDatabaseConfigDialog& dialog, DatabaseEnvironment environment,
                                 ErrorHandler errorHandler)
    : database_(database),
      readTransaction_(readTransaction),
      settings_(settings),
      ui_(ui),
      dialog_(dialog),
      environment_(std::move(environment)),
      errorHandler_(std::move(errorHandler)),
      currentDataBase_(&database)
{
}

bool DatabaseService::isEmbeddedMode() const
{
    return IsEmbeddedConnection(database_.params().databaseName, environment_.embeddedEngine);
}

void DatabaseService::DataBaseBeforeConnect(FirebirdConnection& connection)
{
    // The password is read from settings before every open, so a password chosen in the dialog
    // takes effect on the next attempt.
    connection.params().password = settings_.databasePassword();
}

bool DatabaseService::askConnectionDialog(const std::string& message)
{
    // A cancelled dialog ends the attempts; on confirmation the chosen name goes into the
    // connection's parameters for the next connectOnce.
    if (!dialog_.Execute(settings_.databaseName(), message)) return false;
    database_.params().databaseName = dialog_.databaseName();
    settings_.setDatabasePassword(dialog_.password());
    return true;
}

DatabaseService::OpenStep DatabaseService::connectOnce()
{
    // The read transaction on the connection is ended before the connection is closed and
    // reopened.
    readTransaction_.rollbackQuietly();
    database_.close();
    // Storing the name being tried makes the connection dialog open with that name as its default.
    settings_.setDatabaseName(database_.params().databaseName);
    try {
        DataBaseBeforeConnect(database_);
        database_.open();
    } catch (const DatabaseError& error) {
        // This check comes before the missing-file case, so an empty or truncated file leads to an
        // offer to replace it rather than to an error text.
        if (isEmbeddedMode() && isNotADatabase(database_.params().databaseName)) {
            return offerNewDatabase(database_.params().databaseName);
        }
        if (isEmbeddedMode() && isMissingDatabaseFile(error)) {
            // Creation sets the connection's database name to the new file, so a Retry opens that
            // file.
            return CreateLocalDatabase(database_.params().databaseName, true, false) ? OpenStep::Retry
                                                                                      : OpenStep::Failed;
        }
        const std::string message =
            !isEmbeddedMode() && isLoginRefused(error) ? kMsgWrongPassword : errorHandler_(error, false);
        return askConnectionDialog(message) ? OpenStep::Retry : OpenStep::Failed;
    }
    if (!database_.isOpen()) {
        // An open that threw nothing but left the connection closed asks the user whether to try
        // again.
        return platform::confirm(ui_, kMsgRetryConnect, platform::kCaptionError) ? OpenStep::Retry : OpenStep::Failed;
    }
    // Structure updates run before the read transaction is started; they may close and reopen the
    // connection through the script's reconnect callback.
    SetupUpdates();
    if (!readTransaction_.isActive()) readTransaction_.start();
    return OpenStep::Opened;
}

// The file is kept under another name, never deleted; without the user's yes it stays as it is.
DatabaseService::OpenStep DatabaseService::offerNewDatabase(const std::string& fileName)
{
    // One name is both shown to the user and used for the rename, so the message names the real
    // place of the kept file.
    const std::string aside = asideName(fileName);
    if (!platform::confirm(ui_, format(kMsgNotADatabase, fileName, aside))) {
        return askConnectionDialog(format(kMsgNotADatabaseKept, fileName)) ? OpenStep::Retry : OpenStep::Failed;
    }
    common::renameWithoutReplacing(fileName, aside);
    // The old file now has another name, so the creation can proceed at the original name.
    return CreateLocalDatabase(fileName, true, false) ? OpenStep::Retry : OpenStep::Failed;
}

bool DatabaseService::OpenDatabase(bool needClearAppUpdate)
{
    try {
        settings_.setInitializedCryptoApiBeforeRun(false);
        database_.params().databaseName = settings_.databaseName();
        for (;;) {
            // Retry repeats with whatever name the dialog or a creation has written into the
            // connection's parameters.
            const OpenStep step = connectOnce();
            if (step == OpenStep::Failed) return false;
            if (step == OpenStep::Opened) break;
        }
        if (needClearAppUpdate && clearAppUpdate_) clearAppUpdate_();
        CheckPersonalMode();
        return true;
    } catch (const std::exception& error) {
        try {
            errorHandler_(error, true);
        } catch (const std::exception& general) {
            // When the handler itself throws (as it does with the general text of an engine
            // error), that exception is handed to it once more to be shown.
            errorHandler_(general, true);
        }
        return false;
    }
}

void DatabaseService::CloseDataBase()
{
    try {
        // On any failure the connection is still closed quietly before the error is shown.
        if (readTransaction_.isActive()) readTransaction_.commit();
        database_.close();
    } catch (const std::exception& error) {
        database_.closeQuietly();
        errorHandler_(error, true);
    }
}

bool DatabaseService::CheckPersonalMode()
{
    if (!readTransaction_.isActive()) readTransaction_.start();
    // MON$REMOTE_PROTOCOL is NULL for an attachment made without a network protocol, so RESULT is
    // 1 for a local connection.
    auto rows = Statement(readTransaction_, "SELECT CASE WHEN MON$REMOTE_PROTOCOL IS NULL THEN 1 ELSE 0 END RESULT "
                                            "FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")
                    .open();
    // No row counts as not personal mode.
    personalMode_ = rows.next() && rows.int64("RESULT") > 0;
    return personalMode_;
}

std::int64_t DatabaseService::GetNewIdForTable(const std::string& tableName)
{
    // A separate write transaction commits the new identifier on its own, apart from the
    // long-lived read transaction.
    Transaction transaction(database_, kWriteTransactionParams);
    transaction.start();
    Statement query(transaction, "SELECT NEW_ID FROM GET_NEWIDGENERATOR(:TABLE_NAME)");
    query.setText("TABLE_NAME", tableName);
    auto rows = query.open();
    if (!rows.next()) throw Error("No generator value for " + tableName);
    const std::int64_t id = rows.int64("NEW_ID");
    transaction.commit();
    return id;
}

int DatabaseService::GetVersionDB()
{
    // -1 stands for "no open database" before any script is consulted.
    if (!database_.isOpen()) return -1;
    TScriptDB script(database_, readTransaction_, environment_.logFolder, [] {});
    return script.VersionDB();
}

void DatabaseService::SetupUpdates()
{
    // The reconnect callback repeats the usual open sequence, including the password step,
    // whenever the update script needs a fresh connection.
    TScriptDB script(database_, readTransaction_, environment_.logFolder, [this] {
        database_.close();
        DataBaseBeforeConnect(database_);
        database_.open();
    });
    applyPendingUpdates(script, settings_.updateFolder());
}

bool DatabaseService::IsOwnDatabase(FirebirdConnection& connection)
{
    // Opens only a closed connection and closes only what it opened, so a caller's open connection
    // stays open.
    const bool wasOpen = connection.isOpen();
    bool own = false;
    try {
        if (!wasOpen) connection.open();
        Transaction transaction(connection, kReadTransactionParams);
        transaction.start();
        // ROWS 1 TO 1 stops at the first relation owned by OVIDAT, so RESULT is 1 or 0.
        Statement query(transaction, "SELECT COUNT(*) RESULT FROM (SELECT 1 X FROM RDB$RELATIONS T "
                                     "WHERE T.RDB$OWNER_NAME = :P_LN ROWS 1 TO 1)");
        query.setText("P_LN", "OVIDAT");
        auto rows = query.open();
        own = rows.next() && rows.int64("RESULT") == 1;
        transaction.commit();
    } catch (const std::exception& error) {
        // A failure is shown and counts as "not own".
        errorHandler_(error, true);
        own = false;
    }
    if (!wasOpen) connection.closeQuietly();
    return own;
}

bool DatabaseService::TestConnectToDatabase(const std::string& databaseName, bool showMessage)
{
    // The probe copies the main connection's parameters, with only the database name changed.
    FirebirdConnection probe(database_.params());
    probe.params().databaseName = databaseName;
    // While the test runs, error handling closes the probe instead of the main connection; both
    // paths restore the main connection afterwards.
    currentDataBase_ = &probe;
    bool result = false;
    try {
        DataBaseBeforeConnect(probe);
        if (!IsOwnDatabase(probe)) throw Error(kMsgNotOwnDatabase);
        if (showMessage) platform::showInformation(ui_, kMsgConnected, kCaptionTestConnection);
        result = true;
    } catch (const std::exception& error) {
        try {
            errorHandler_(error, true);
        } catch (const std::exception& general) {
            errorHandler_(general, true);
        }
    }
    currentDataBase_ = &database_;
    return result;
}

bool DatabaseService::redirectCreation(const std::string& fileName, bool allowCreateFolders, bool isFallback)
{
    std::string newName;
    std::string place;
    // The first redirect goes to the program's folder, a second one to the fallback folder.
    // Example: "/missing/x.fdb" becomes APP/Ovidat.fdb; if APP is not a folder either, the
    // recursive call asks for FALLBACK/Ovidat.fdb; if that folder still cannot be made, the next
    // call finds its own name again and throws.
    if (!isFallback) {
        newName = (fs::path(environment_.applicationFolder) / "Ovidat.fdb").string();
        place = kPlaceApplicationFolder;
    } else {
        newName = (fs::path(environment_.fallbackFolder) / "Ovidat.fdb").string();
        if (newName == fileName) throw Error(kMsgCannotCreateFile);
        std::error_code ec;
        fs::create_directories(environment_.fallbackFolder, ec);
        place = kPlaceDefaultFolder;
    }
    database_.params().databaseName = newName;
    std::error_code ec;
    // An existing database at the new place is used as it is; true lets the caller retry the open
    // with the new name.
    if (fs::exists(newName, ec)) {
        platform::showWarning(ui_, kMsgSwitchingTo + place, kCaptionOpenFile);
        return true;
    }
    platform::showWarning(ui_, kMsgCreatingIn + place, kCaptionCreateFile);
    // The outcome of the creation decides: a cancelled creation is no success.
    return CreateLocalDatabase(newName, allowCreateFolders, true);
}

bool DatabaseService::CreateLocalDatabase(const std::string& fileName, bool allowCreateFolders, bool isFallback)
{
    const fs::path path(fileName);
    // Only the file name part is checked; the folder part is judged by whether it exists.
    if (hasBadFileNameCharacters(path.filename().string())) throw Error(kMsgBadFileName);
    if (!isFolder(path.parent_path())) return redirectCreation(fileName, allowCreateFolders, isFallback);
    std::string extension = path.extension().string();
    // A missing or bare extension becomes ".fdb": "base" and "base." both give "base.fdb", while
    // "base.gdb" is kept.
    if (extension.empty() || extension == ".") extension = ".fdb";
    const std::string fullName = (path.parent_path() / (path.stem().string() + extension)).string();
    // An existing file is never overwritten; the user must give another path.
    if (fs::exists(fullName)) throw Error(kMsgFileExists);
    database_.params().databaseName = fullName;  // the next attempt opens the file made here
    return createDatabaseFile(fullName);
}

namespace {

// Temporaries of creations cut short (the process killed); called with the creation lock held,
// so none of them can belong to a creation still running.
void removeLeftTemporaries(const fs::path& target)
{
    std::error_code error;
    // An unreadable folder is skipped silently; removal errors are ignored too.
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error)) {
        if (common::isTemporaryNameOf(entry.path(), target)) fs::remove(entry.path(), error);
    }
}

}  // namespace

// The database is built under a temporary name beside its final one and takes
// that name only when complete: a creation cut short (the process killed, the
// disk full) never leaves a file under the name the program opens.
bool DatabaseService::createDatabaseFile(const std::string& fullName)
{
    // One creation of a file at a time; whatever an earlier, killed creation left is removed under it.
    const fs::path target(fullName);
    // The lock is held until the function returns, so the check, the cleanup, the build and the
    // rename all happen inside it.
    common::PathLock creation(target.parent_path() / ("." + target.filename().string() + ".create.lock"));
    if (fs::exists(target)) return true;  // made meanwhile by another process: open it
    removeLeftTemporaries(target);
    // The file is made with the installation password, while the final name is kept as
    // lockFileName.
    ConnectionParams params(common::temporaryNameFor(fullName).string(), database_.params().user,
                            environment_.installationPassword);
    params.lockFileName = fullName;
    params.waitObserver = database_.params().waitObserver;
    FirebirdConnection creator(params);
    try {
        CreateOptions options;
        // The build runs without forced writes; the file is opened once with forced writes set
        // (582-585) before it takes its final name.
        options.forcedWrites = false;
        creator.create(options);
        try {
            Transaction transaction(creator, kWriteTransactionParams);
            ScriptRunner(creator, transaction, ScriptRunner::Mode::AutoCommit)
                .run(std::string(common::Resources::find("CreateDBScript").value_or("")));
            transaction.commit();
        } catch (...) {
            creator.dropDatabase();  // no half-built database is left behind
            throw;
        }
        creator.close();
        FirebirdConnection sync(params);
        sync.params().forcedWrites = true;
        sync.open();
        sync.close();
        // The rename never replaces a file, so a database that appeared under the final name in
        // the meantime is left as it is.
        common::renameWithoutReplacing(params.databaseName, fullName);
        return true;
    } catch (const std::exception& error) {
        creator.closeQuietly();
        std::error_code ignored;
        // Whatever the failure, the temporary file is removed; the result is then the dialog's
        // answer, so the user can pick another path.
        fs::remove(params.databaseName, ignored);
        std::string message;
        try {
            message = errorHandler_(error, false);
        } catch (const std::exception& general) {
            message = general.what();
        }
        return askConnectionDialog(message);
    }
}

}  // namespace ovidat::db
