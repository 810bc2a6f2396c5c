/*
 * Wraps one Firebird transaction interface pointer, which is the only state: null means inactive.
 * The constructor checks the parameter names by building the parameter buffer once. start() asks
 * the connection's attachment for a transaction. commit() and rollback() end it and clear the
 * pointer; commitRetaining() leaves it active. The destructor rolls back quietly.
 * WriteTransactionGuard starts the transaction when built and rolls it back when destroyed, so a
 * guard that saw commit() finds nothing left to roll back.
 */
#include "db/Transaction.h"

#include <map>

#include "db/FirebirdClient.h"
#include "db/FirebirdConnection.h"

namespace ovidat::db {

using client::guarded;
using client::StatusHolder;

Transaction::Transaction(FirebirdConnection& connection, TransactionParams params)
    : connection_(connection), params_(std::move(params))
{
    tpb();  // unknown parameter names fail here, not at the first start
}

Transaction::~Transaction()
{
    rollbackQuietly();
}

std::string Transaction::tpb() const
{
    static const std::map<std::string, unsigned char> tags{
        {"read_committed", isc_tpb_read_committed}, {"rec_version", isc_tpb_rec_version},
        {"no_rec_version", isc_tpb_no_rec_version}, {"concurrency", isc_tpb_concurrency},
        {"consistency", isc_tpb_consistency},       {"nowait", isc_tpb_nowait},
        {"wait", isc_tpb_wait},                     {"read", isc_tpb_read},
        {"write", isc_tpb_write}};
    // The buffer is a version byte followed by one tag byte per name, in params_ order, with
    // duplicates kept. For example, kWriteTransactionParams gives four bytes: the version, then
    // read_committed, rec_version and nowait.
    std::string buffer(1, static_cast<char>(isc_tpb_version3));
    for (const auto& name : params_) {
        const auto tag = tags.find(name);
        if (tag == tags.end()) throw Error("Unknown transaction parameter: " + name);
        buffer += static_cast<char>(tag->second);
    }
    return buffer;
}

void Transaction::start()
{
    // Calling start() on an active transaction does nothing, so the transaction already running is
    // used.
    if (isActive()) return;
    const std::string parameters = tpb();
    auto* attachment = connection_.handle();
    guarded([&] {
        StatusHolder status;
        // transaction_ is assigned only when startTransaction returns, so a throwing start leaves
        // the object inactive.
        transaction_ = attachment->startTransaction(status.get(), static_cast<unsigned>(parameters.size()),
                                                    reinterpret_cast<const unsigned char*>(parameters.data()));
    });
}

void Transaction::commit()
{
    if (!isActive()) throw Error("The transaction is not active");
    guarded([&] {
        StatusHolder status;
        transaction_->commit(status.get());
    });
    // This line is reached only when commit did not throw. After a failed commit the pointer stays
    // set and the transaction stays active, so a later rollback or the destructor still ends it.
    transaction_ = nullptr;  // commit released the interface
}

void Transaction::commitRetaining()
{
    if (!isActive()) throw Error("The transaction is not active");
    guarded([&] {
        StatusHolder status;
        // The pointer is kept, so isActive() stays true and the same interface is used for later
        // work and the final commit or rollback.
        transaction_->commitRetaining(status.get());
    });
}

void Transaction::rollback()
{
    // Rollback of an inactive transaction is a no-op. This is what lets the destructor and the
    // guard run harmlessly after commit().
    if (!isActive()) return;
    try {
        guarded([&] {
            StatusHolder status;
            transaction_->rollback(status.get());
        });
    } catch (...) {
        // On failure the interface is released and the pointer cleared before the error is
        // rethrown. The object is inactive either way, and the destructor does not try again.
        transaction_->release();
        transaction_ = nullptr;
        throw;
    }
    transaction_ = nullptr;
}

void Transaction::rollbackQuietly() noexcept
{
    try {
        rollback();
    } catch (...) {
        // the handle was released by rollback()
    }
}

Firebird::ITransaction* Transaction::handle() const
{
    // Callers get an error rather than a null pointer when nothing is running.
    if (!isActive()) throw Error("The transaction is not active");
    return transaction_;
}

WriteTransactionGuard::WriteTransactionGuard(Transaction& transaction) : transaction_(transaction)
{
    // If the transaction was already active, start() does nothing, and this guard still rolls back
    // that transaction when destroyed unless commit() is called.
    transaction_.start();
}

WriteTransactionGuard::~WriteTransactionGuard()
{
    // After commit() the transaction is inactive and this does nothing. Otherwise it rolls back,
    // and errors are swallowed because this runs in a destructor.
    transaction_.rollbackQuietly();
}

void WriteTransactionGuard::commit()
{
    // If the commit throws, the transaction stays active and the guard's destructor rolls it back.
    transaction_.commit();
}

}  // namespace ovidat::db
