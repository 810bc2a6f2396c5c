/*
 * Implements the access test helpers: scripted dialogs that forward each Execute to a function set
 * by the test, and a Workstation that owns one connection with a read and a write transaction,
 * plus a session, a message log and an error handler. It also holds the embedded and server
 * databases, each brought to the current structure when constructed, and SQL quoting for seeded
 * values. A Workstation starts its read transaction when constructed and rolls both transactions
 * back on destruction and on reconnect. Its execute, count and text helpers each run in a fresh
 * transaction of their own, apart from those two.
 */
#include "AccessTestSupport.h"

#include <stdexcept>

#include "db/DatabaseErrorBranch.h"
#include "db/ScriptDB.h"
#include "db/Statement.h"

namespace ovidat::test {

namespace {

// Shared guard for every Execute. If the test gave no answer it throws std::logic_error naming the
// dialog, so an unexpected dialog fails the test. Otherwise it counts the dialog in shown and
// returns the function for the caller to invoke.
template <class Function>
Function& answer(Function& function, int& shown, const char* dialog)
{
    if (!function) throw std::logic_error(std::string("unexpected dialog: ") + dialog);
    ++shown;
    return function;
}

}  // namespace

bool ScriptedAccessDialogs::Execute(access::ESNRecord& record)
{
    return answer(onUnit, shown, "unit")(record);
}

bool ScriptedAccessDialogs::Execute(access::UserRecord& record, std::optional<std::string>& password)
{
    return answer(onUser, shown, "user")(record, password);
}

bool ScriptedAccessDialogs::Execute(access::RoleRecord& record)
{
    return answer(onRole, shown, "role")(record);
}

std::vector<std::int64_t> ScriptedAccessDialogs::Execute(const std::string& caption,
                                                         const std::vector<access::SelectItem>& items)
{
    return answer(onSelect, shown, "selection")(caption, items);
}

std::optional<access::ScopeRecord> ScriptedAccessDialogs::Execute(const access::FTESNSelectRequest& request)
{
    return answer(onScope, shown, "scope")(request);
}

// Initialization order follows declaration order. connection_ comes before read_ and write_, which
// bind to *connection_, and context_ takes references to all of them.
Workstation::Workstation(std::unique_ptr<db::FirebirdConnection> connection, std::int64_t currentUser)
    : connection_(std::move(connection)),
      read_(*connection_, db::kReadTransactionParams),
      write_(*connection_, db::kWriteTransactionParams),
      handler_(ui),
      context_{*connection_, read_, write_, session, ui, handler_}
{
    // The branch reaches the connection through a lambda over this, so each call sees the current
    // connection_.
    handler_.addBranch(std::make_unique<db::DatabaseErrorBranch>([this] { return connection_.get(); }));
    session.FIsPersonalMode = false;
    session.FCurrentUserId = currentUser;
    // Only the read transaction is started here; write_ is not started.
    read_.start();
}

Workstation::~Workstation()
{
    write_.rollbackQuietly();
    read_.rollbackQuietly();
}

void Workstation::reconnect()
{
    write_.rollbackQuietly();
    read_.rollbackQuietly();
    // Both transactions are ended before the connection closes, and only read_ is started again
    // after it reopens, as in the constructor.
    connection_->close();
    connection_->open();
    read_.start();
}

std::vector<std::string> Workstation::messageTexts() const
{
    std::vector<std::string> texts;
    for (const auto& message : ui.messages()) texts.push_back(message.text);
    return texts;
}

std::string Workstation::lastMessage() const
{
    // Gives an empty string when nothing was shown, so tests can compare without checking the size
    // first.
    return ui.messages().empty() ? std::string() : ui.messages().back().text;
}

void Workstation::execute(const std::string& sql)
{
    // Committed at once, independent of the workstation's read_ and write_.
    db::Transaction transaction(*connection_, db::kWriteTransactionParams);
    transaction.start();
    connection_->executeImmediate(transaction, sql);
    transaction.commit();
}

std::int64_t Workstation::count(const std::string& sql)
{
    db::Transaction transaction(*connection_, db::kReadTransactionParams);
    transaction.start();
    db::Statement query(transaction, sql);
    auto rows = query.open();
    // Gives -1 when the query returns no row. A COUNT(*) query always returns one row.
    return rows.next() ? rows.int64(0U) : -1;
}

std::optional<std::string> Workstation::text(const std::string& sql)
{
    db::Transaction transaction(*connection_, db::kReadTransactionParams);
    transaction.start();
    db::Statement query(transaction, sql);
    auto rows = query.open();
    // No row and a NULL first column both give nullopt. The tests use this to see that an empty
    // name was stored as NULL.
    if (!rows.next() || rows.isNull(0U)) return std::nullopt;
    return rows.text(0U);
}

void applyBuiltInUpdate(db::FirebirdConnection& connection)
{
    db::Transaction transaction(connection, db::kReadTransactionParams);
    transaction.start();
    db::TScriptDB runner(connection, transaction, {}, [] {});
    db::applyPendingUpdates(runner, {});
    // Success is judged by the structure version read back. Anything below 5 throws with the
    // runner's error message.
    if (runner.VersionDB() < 5) throw std::runtime_error("the built-in update failed: " + runner.ErrorMessage());
}

AccessDatabase::AccessDatabase()
{
    // The update runs on a temporary connection that is dropped at the end of the statement.
    // Workstations get fresh connections from connect().
    applyBuiltInUpdate(*schema_.connect());
}

ServerAccessDatabase::ServerAccessDatabase()
{
    applyBuiltInUpdate(*schema_.connect());
}

std::string quoted(const std::string& text)
{
    // Wraps the text in single quotes and doubles each quote inside it: it's becomes 'it''s'.
    std::string result = "'";
    for (const char c : text) {
        result += c;
        if (c == '\'') result += '\'';
    }
    return result + "'";
}

}  // namespace ovidat::test
