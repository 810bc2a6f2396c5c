#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/SecretString.h"

namespace Firebird {
class IAttachment;
}

namespace ovidat::db {

class Transaction;

// Told when the engine does not answer an attachment or a creation at once, so
// that the person waiting learns what is happening instead of facing a program
// without a window. The calls come on the connecting thread while the engine
// works on another one.
class IConnectWaitObserver {
public:
    virtual ~IConnectWaitObserver() = default;
    // How long an attempt may take before the first stillConnecting call.
    virtual std::chrono::milliseconds patience() const { return std::chrono::seconds(3); }
    // Called after patience(), then about ten times a second until the engine answers.
    virtual void stillConnecting(const std::string& databaseName, std::chrono::milliseconds waited) = 0;
    // The engine answered (an attachment or an error) after stillConnecting was called.
    virtual void connectingEnded() = 0;
};

// The text that tells the user why the program waits (for a window or a console).
std::string connectWaitText(const std::string& databaseName, std::chrono::milliseconds waited);

// Parameters of one attachment. Texts are UTF-8 in the program; the client
// character set UTF8 lets the engine transliterate them to the WIN1251
// columns (text outside WIN1251 then fails instead of being mangled).
struct ConnectionParams {
    ConnectionParams() = default;
    ConnectionParams(std::string name, std::string userName = "OVIDAT", common::SecretString userPassword = {})
        : databaseName(std::move(name)), user(std::move(userName)), password(std::move(userPassword))
    {
    }

    std::string databaseName;  // a file path, an alias or host[/port]:path
    std::string user = "OVIDAT";
    common::SecretString password;  // wiped when the parameters are released
    std::string clientCharset = "UTF8";
    // The file whose lock folder the embedded engine takes when this is the
    // process's first embedded attachment (EngineLockFolder.h); empty: the
    // database itself. A database built under a temporary name names its final file.
    std::string lockFileName;
    // Told when the engine keeps an attachment or creation waiting; none: wait silently.
    IConnectWaitObserver* waitObserver = nullptr;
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
    // Runs the engine call, on another thread while an observer is told about long waits.
    template <typename Call>
    Firebird::IAttachment* attachWatched(Call call);

    ConnectionParams params_;
    Firebird::IAttachment* attachment_ = nullptr;
};

}  // namespace ovidat::db
