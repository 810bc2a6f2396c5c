#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Firebird {
class IAttachment;
}

namespace ovidat::db {

class Transaction;

// Parameters of one attachment. Texts are UTF-8 in the program; the client
// character set UTF8 lets the engine transliterate them to the WIN1251
// columns (text outside WIN1251 then fails instead of being mangled).
struct ConnectionParams {
    ConnectionParams() = default;
    ConnectionParams(std::string name, std::string userName = "OVIDAT", std::string userPassword = {})
        : databaseName(std::move(name)), user(std::move(userName)), password(std::move(userPassword))
    {
    }

    std::string databaseName;  // a file path, an alias or host[/port]:path
    std::string user = "OVIDAT";
    std::string password;
    std::string clientCharset = "UTF8";
    // When set, the attachment switches the database's forced (synchronous)
    // writes on or off; only the owner may do so.
    std::optional<bool> forcedWrites;
};

// Options of a new database file.
struct CreateOptions {
    int pageSize = 16384;
    // Building the schema commits once per statement; without forced writes
    // that takes a fraction of the time. Switch them on again when done.
    bool forcedWrites = true;
    std::string defaultCharset = "WIN1251";
};

// One attachment to a Firebird database (RAII: detached when destroyed).
// A plain file path is opened by the embedded engine; host:path and
// host/port:path reach a server.
class FirebirdConnection {
public:
    FirebirdConnection();
    explicit FirebirdConnection(ConnectionParams params);
    ~FirebirdConnection();
    FirebirdConnection(const FirebirdConnection&) = delete;
    FirebirdConnection& operator=(const FirebirdConnection&) = delete;

    ConnectionParams& params() { return params_; }
    const ConnectionParams& params() const { return params_; }

    void open();
    // Creates the database file and stays attached to it.
    void create(const CreateOptions& options = {});
    void close();
    // Detaches, ignoring every error (the attachment handle is released anyway).
    void closeQuietly() noexcept;
    // Removes the database file; the connection must be open and is closed after.
    void dropDatabase();
    bool isOpen() const { return attachment_ != nullptr; }

    // Runs one statement without parameters (DDL and the like) in the transaction.
    void executeImmediate(Transaction& transaction, const std::string& sql);

    // True when the name carries a server part (host:path, host/port:path, inet://...).
    static bool isRemoteName(const std::string& databaseName);

    Firebird::IAttachment* handle() const;

private:
    std::string dpb(bool creating, const CreateOptions& options) const;
    void requireName() const;

    ConnectionParams params_;
    Firebird::IAttachment* attachment_ = nullptr;
};

}  // namespace ovidat::db
