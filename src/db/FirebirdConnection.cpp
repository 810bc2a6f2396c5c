/*
 * Opens, creates, drops and detaches one Firebird attachment, and runs single statements on it.
 * open and create build a parameter block with dpb, then pass the engine call to attachWatched.
 * For local names, attachWatched first points the embedded engine at a lock folder for that
 * database. When an observer is set, it runs the call on a separate thread and reports long waits.
 * close, dropDatabase and closeQuietly set attachment_ to null once the handle is gone, so
 * isOpen() tracks whether a handle is held. Client exceptions become FirebirdError through
 * guarded.
 */
#include "db/FirebirdConnection.h"

#include <future>
#include <regex>
#include <thread>

#include "db/EngineLockFolder.h"
#include "db/FirebirdClient.h"
#include "db/Transaction.h"

namespace ovidat::db {

std::string connectWaitText(const std::string& databaseName, std::chrono::milliseconds waited)
{
    // Whole seconds, truncated: a wait of 3450 ms is shown as 3.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited).count();
    return "Подключение к базе данных\r\n" + databaseName + "\r\nпродолжается уже " + std::to_string(seconds) +
           " с: ядро Firebird не отвечает. Возможно, файл базы данных занят другой программой, сервер базы "
           "данных недоступен или ядро ожидает освобождения блокировки. Программа продолжает ожидание.";
}

using client::guarded;
using client::StatusHolder;

FirebirdConnection::FirebirdConnection() = default;

FirebirdConnection::FirebirdConnection(ConnectionParams params) : params_(std::move(params)) {}

// closeQuietly is noexcept, so destroying an open connection never throws, even when the detach
// fails.
FirebirdConnection::~FirebirdConnection()
{
    closeQuietly();
}

void FirebirdConnection::requireName() const
{
    if (params_.databaseName.empty()) {
        throw DatabaseError(DatabaseError::Kind::Client, 0, 0, "Database name is missing",
                            DatabaseError::kClientNoDatabaseName);
    }
}

std::string FirebirdConnection::dpb(bool creating, const CreateOptions& options) const
{
    StatusHolder status;
    // Every builder call goes through a throwing status wrapper, so a failure surfaces as a client
    // exception; open and create wrap dpb in guarded for that reason.
    auto* builder = client::util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::DPB, nullptr, 0);
    builder->insertTag(status.get(), isc_dpb_version1);
    builder->insertString(status.get(), isc_dpb_user_name, params_.user.c_str());
    builder->insertString(status.get(), isc_dpb_password, params_.password.c_str());
    builder->insertString(status.get(), isc_dpb_lc_ctype, params_.clientCharset.c_str());
    // The SQL dialect is always 3, matching the dialect passed to execute in executeImmediate.
    builder->insertInt(status.get(), isc_dpb_sql_dialect, 3);
    // Only a set optional adds the tag; an unset one leaves the database's current setting alone.
    if (params_.forcedWrites) builder->insertInt(status.get(), isc_dpb_force_write, *params_.forcedWrites ? 1 : 0);
    if (creating) {
        builder->insertInt(status.get(), isc_dpb_force_write, options.forcedWrites ? 1 : 0);
        builder->insertInt(status.get(), isc_dpb_page_size, options.pageSize);
        builder->insertString(status.get(), isc_dpb_set_db_charset, options.defaultCharset.c_str());
    }
    // The bytes are copied out before dispose, because the buffer belongs to the builder.
    std::string result(reinterpret_cast<const char*>(builder->getBuffer(status.get())),
                       builder->getBufferLength(status.get()));
    builder->dispose();
    return result;
}

template <typename Call>
Firebird::IAttachment* FirebirdConnection::attachWatched(Call call)
{
    // Server names skip the lock folder, which concerns only the embedded engine; lockFileName,
    // when given, takes precedence over the database name.
    if (!isRemoteName(params_.databaseName)) {
        prepareEngineLockFolder(params_.lockFileName.empty() ? params_.databaseName : params_.lockFileName);
    }
    IConnectWaitObserver* observer = params_.waitObserver;
    // Without an observer the call runs on the current thread, with no extra thread.
    if (observer == nullptr) return guarded(call);
    // The lambda captures call by reference; it stays valid because the thread is joined before
    // this function returns.
    std::packaged_task<Firebird::IAttachment*()> task([&] { return guarded(call); });
    auto answer = task.get_future();
    std::thread engine(std::move(task));
    const auto started = std::chrono::steady_clock::now();
    bool told = false;
    auto wait = observer->patience();
    // The first wait lasts patience(), later ones 100 ms. With 3 s patience and an answer at 3.25
    // s, stillConnecting runs at about 3.0, 3.1 and 3.2 s.
    while (answer.wait_for(wait) != std::future_status::ready) {
        told = true;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        try {
            observer->stillConnecting(params_.databaseName, waited);
        } catch (...) {
            // Telling the user must never leave the engine's thread behind.
        }
        wait = std::chrono::milliseconds(100);
    }
    // The join comes before get(), so the engine thread has finished even when the call failed.
    engine.join();
    // connectingEnded is sent only if stillConnecting was called at least once, so quick
    // attachments produce no observer calls.
    if (told) {
        try {
            observer->connectingEnded();
        } catch (...) {
            // as above
        }
    }
    // A FirebirdError thrown inside the task was stored in the future and is rethrown here, on the
    // caller's thread.
    return answer.get();
}

void FirebirdConnection::open()
{
    // Opening an open connection does nothing, whereas create refuses with an error.
    if (isOpen()) return;
    requireName();
    // The parameter block contains the password, so it is held as a SecretString rather than a
    // plain string.
    const common::SecretString parameters = guarded([&] { return dpb(false, {}); });
    attachment_ = attachWatched([&] {
        // Each engine call gets its own status object, created on whichever thread runs the call.
        StatusHolder status;
        return client::provider()->attachDatabase(status.get(), params_.databaseName.c_str(),
                                                  static_cast<unsigned>(parameters.size()),
                                                  reinterpret_cast<const unsigned char*>(parameters.data()));
    });
}

void FirebirdConnection::create(const CreateOptions& options)
{
    // Creating while attached is an error, because it would overwrite attachment_ and lose the
    // current handle.
    if (isOpen()) throw Error("The connection is already open");
    requireName();
    const common::SecretString parameters = guarded([&] { return dpb(true, options); });
    attachment_ = attachWatched([&] {
        StatusHolder status;
        return client::provider()->createDatabase(status.get(), params_.databaseName.c_str(),
                                                  static_cast<unsigned>(parameters.size()),
                                                  reinterpret_cast<const unsigned char*>(parameters.data()));
    });
}

void FirebirdConnection::close()
{
    if (!isOpen()) return;
    guarded([&] {
        StatusHolder status;
        attachment_->detach(status.get());
    });
    attachment_ = nullptr;  // a successful detach released the interface
}

void FirebirdConnection::closeQuietly() noexcept
{
    if (!isOpen()) return;
    try {
        close();
    } catch (...) {
        // A failed detach (lost network, active transactions) still releases the handle.
        if (attachment_ != nullptr) attachment_->release();
        attachment_ = nullptr;
    }
}

void FirebirdConnection::dropDatabase()
{
    if (!isOpen()) throw Error("The connection is not open");
    guarded([&] {
        StatusHolder status;
        attachment_->dropDatabase(status.get());
    });
    attachment_ = nullptr;  // a successful drop released the interface
}

void FirebirdConnection::executeImmediate(Transaction& transaction, const std::string& sql)
{
    if (!isOpen()) throw Error("The connection is not open");
    guarded([&] {
        StatusHolder status;
        auto* result = attachment_->execute(status.get(), transaction.handle(), 0, sql.c_str(), 3, nullptr, nullptr,
                                            nullptr, nullptr);
        (void)result;
    });
}

bool FirebirdConnection::isRemoteName(const std::string& databaseName)
{
    static const std::regex protocol(R"(^(inet[46]?|wnet|xnet)://)", std::regex::icase);
    // The host part needs at least two characters. Thus "server:/data/a.fdb" and
    // "server/3050:a.fdb" count as remote, while "C:\a.fdb", "/data/a.fdb" and an alias without a
    // colon stay local.
    static const std::regex hostPrefix(R"(^[^/\\:]{2,}(/[^/\\:]+)?:.+)");
    return std::regex_search(databaseName, protocol) || std::regex_match(databaseName, hostPrefix);
}

Firebird::IAttachment* FirebirdConnection::handle() const
{
    // Throws rather than returning null, so callers never receive a closed handle.
    if (!isOpen()) throw Error("The connection is not open");
    return attachment_;
}

}  // namespace ovidat::db
