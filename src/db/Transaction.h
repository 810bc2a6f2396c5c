#pragma once

#include <string>
#include <vector>

namespace Firebird {
class ITransaction;
}

namespace ovidat::db {

class FirebirdConnection;

// Transaction parameters by their usual names: "read_committed",
// "rec_version", "no_rec_version", "concurrency", "consistency", "nowait",
// "wait", "read", "write".
using TransactionParams = std::vector<std::string>;

// The read transaction kept open while the database is open, and the write
// transaction of every writing operation: row locks are never waited for.
inline const TransactionParams kReadTransactionParams{"read_committed", "rec_version", "nowait", "read"};
inline const TransactionParams kWriteTransactionParams{"read_committed", "rec_version", "nowait"};

// A transaction on one connection, started and ended explicitly. Destroying
// an active transaction rolls it back.
class Transaction {
public:
    Transaction(FirebirdConnection& connection, TransactionParams params);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    // Commits and keeps the transaction's context open.
    void commitRetaining();
    void rollback();
    // Rolls back, ignoring every error.
    void rollbackQuietly() noexcept;
    bool isActive() const { return transaction_ != nullptr; }

    FirebirdConnection& connection() { return connection_; }
    const TransactionParams& params() const { return params_; }
    Firebird::ITransaction* handle() const;

private:
    std::string tpb() const;

    FirebirdConnection& connection_;
    TransactionParams params_;
    Firebird::ITransaction* transaction_ = nullptr;
};

// Starts a write transaction and rolls it back unless commit() was called.
class WriteTransactionGuard {
public:
    explicit WriteTransactionGuard(Transaction& transaction);
    ~WriteTransactionGuard();
    WriteTransactionGuard(const WriteTransactionGuard&) = delete;
    WriteTransactionGuard& operator=(const WriteTransactionGuard&) = delete;
    void commit();

private:
    Transaction& transaction_;
};

}  // namespace ovidat::db
