#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// One HTTP client connection to the centre on libcurl: POSTs a message body
// and returns the answer's body. Failures become ovidat::RemoteCallError with
// the messages the error handler knows (docs/protocol.md lists the mapping);
// a raised cancel flag ends the transfer within a poll interval with
// ovidat::UserAbort. Not thread-safe: one transport per thread.
namespace ovidat::exchange {

struct TransportOptions {
    std::chrono::milliseconds timeLimit{180000};
    // Sent to the server and to the proxy when they ask for credentials.
    std::string userName;
    std::string password;
    // Certificates to verify an https centre with besides the system store: one file
    // of PEM certificates, or a folder of them under hashed names (as /etc/ssl/certs).
    std::string caFile;
    std::size_t maxResponseBytes = std::size_t{1} << 30;
};

// Bytes received so far and the expected total (0 while unknown).
using TransferProgressFn = std::function<void(std::int64_t received, std::int64_t total)>;

class HttpTransport {
public:
    HttpTransport();
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    std::string post(const std::string& url, const std::string& body, const TransportOptions& options,
                     const std::atomic<bool>* cancel, const TransferProgressFn& progress);

    // Asks the server for the head of the address (HTTP HEAD): returns when any HTTP
    // answer came, raises as post() does when none did.
    void probe(const std::string& url, const TransportOptions& options, const std::atomic<bool>* cancel);

    // How often a waiting transfer looks at the cancel flag.
    static constexpr std::chrono::milliseconds kPollInterval{40};

    // The state of one transfer, shared with libcurl's callbacks.
    struct Transfer;

private:
    void configure(Transfer& transfer, const std::string& url, const std::string& body,
                   const TransportOptions& options);
    void run(Transfer& transfer);

    void* easy_ = nullptr;
    void* multi_ = nullptr;
};

// The messages of transport failures (matched by the error handler).
inline constexpr const char* kTimedOutMessage = "The operation timed out";
inline constexpr const char* kCannotConnectMessage = "A connection with the server could not be established";
inline constexpr const char* kNotResolvedMessage = "The server name or address could not be resolved";
inline constexpr const char* kConnectionResetMessage = "The connection with the server was reset";
inline constexpr const char* kInvalidUrlMessage = "Invalid URL format";
// https: the centre's certificate did not verify (unknown issuer, self-signed, expired,
// another name), the configured certificates could not be read, the handshake failed.
inline constexpr const char* kCertificateRefusedMessage =
    "Сертификат принимающего центра не прошёл проверку, соединение не установлено";
inline constexpr const char* kCaFileUnreadableMessage =
    "Не удалось прочитать сертификаты для проверки принимающего центра (CentreCaFile)";
inline constexpr const char* kSecureConnectionFailedMessage =
    "Не удалось установить защищённое соединение с принимающим центром";

}  // namespace ovidat::exchange
