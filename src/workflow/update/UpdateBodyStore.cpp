/*
 * Reads and writes the single UPDATE_BODY row through the access context. Writes go through write,
 * which either joins the caller's active write transaction or opens, commits and on error rolls
 * back its own; reads use the context's reader connection.
 */
#include "workflow/update/UpdateBodyStore.h"

#include "access/AccessContext.h"
#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "db/ScriptDB.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::workflow {

template <typename Write>
bool UpdateBodyStore::write(Write action)
{
    db::Transaction& transaction = context_.WriteTransaction;
    // Inside the caller's transaction nothing is committed or caught here: the caller decides the
    // transaction's fate.
    if (transaction.isActive()) {
        action(transaction);
        return true;
    }
    try {
        db::WriteTransactionGuard guard(transaction);
        action(transaction);
        guard.commit();
        return true;
    } catch (...) {
        // Called inside the catch, so the exception being handled is the one shown.
        context_.showCurrentError();
        return false;
    }
}

bool UpdateBodyStore::InsertUpdateBody(const std::string& body, const std::string& version, const std::string& digest)
{
    return write([&](db::Transaction& transaction) {
        // Keeps the table at one row: an existing row is overwritten (the UPDATE has no WHERE, so
        // it sets every row), otherwise one is inserted.
        auto found = db::Statement(transaction, "SELECT FIRST 1 VERSION FROM UPDATE_BODY").open();
        const bool exists = found.next();
        db::Statement store(transaction,
                            exists ? "UPDATE UPDATE_BODY SET BODY = :BODY, \"VERSION\" = :VER, DIGEST = :DIGEST"
                                   : "INSERT INTO UPDATE_BODY (BODY, \"VERSION\", DIGEST) VALUES (:BODY, :VER, :DIGEST)");
        store.setBlob("BODY", body);
        store.setText("VER", version);
        store.setText("DIGEST", digest);
        store.execute();
    });
}

bool UpdateBodyStore::ClearUpdateBody()
{
    return write([](db::Transaction& transaction) { db::Statement(transaction, "DELETE FROM UPDATE_BODY").execute(); });
}

std::string UpdateBodyStore::GetVersionApplicationFromDB()
{
    // Without a connection no query is tried.
    if (!context_.connected()) return {};
    try {
        auto rows = db::Statement(context_.reader(), "select first 1 UB.\"VERSION\" UPDATE_APP_VERSION from UPDATE_BODY UB")
                        .open();
        return rows.next() && !rows.isNull("UPDATE_APP_VERSION") ? rows.text("UPDATE_APP_VERSION") : std::string();
    } catch (const std::exception& error) {
        std::string text = db::kMsgAppUpdateVersionFailed;
        text.replace(text.find("%s"), 2, error.what());
        try {
            // Throwing and catching at once makes the composed message the current exception,
            // which showCurrentError displays.
            throw Error(text);
        } catch (...) {
            context_.showCurrentError();
        }
        return {};
    }
}

std::string UpdateBodyStore::ExtractUpdateApplicationToFile(const std::filesystem::path& file)
{
    auto rows = db::Statement(context_.reader(), "SELECT FIRST 1 BODY AS RESULT, DIGEST FROM UPDATE_BODY").open();
    if (!rows.next() || rows.isNull("RESULT")) throw Error(kMsgNoStoredUpdate);
    common::writeFileAtomically(file, rows.blob("RESULT"));
    // A NULL digest comes back empty, which callers can tell from a stored one.
    return rows.isNull("DIGEST") ? std::string() : rows.text("DIGEST");
}

}  // namespace ovidat::workflow
