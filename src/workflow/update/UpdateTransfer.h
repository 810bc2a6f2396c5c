#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// One download of the update package over HTTP, HTTPS or FTP (libcurl). The proxy comes
// from the environment (http_proxy, https_proxy, ftp_proxy, all_proxy, no_proxy) as
// libcurl reads it, with the proxy login of the connection parameters.
namespace ovidat::workflow {

struct TransferOptions {
    std::string proxyLogin;
    std::string proxyPassword;
    // Certificates trusted for https besides the system store: a PEM file or a folder of
    // hashed certificates (the centre's CentreCaFile). Verification is always on.
    std::string caFile;
    // Bytes received by the transfer so far (0 at its start); answers false to cancel.
    std::function<bool(std::int64_t received)> progress;
    long connectTimeoutSeconds = 30;
    // A transfer slower than one byte a second for this long counts as broken.
    long stallSeconds = 60;
};

class UpdateTransfer {
public:
    explicit UpdateTransfer(TransferOptions options) : options_(std::move(options)) {}

    // The size of the file at the address (HEAD for HTTP, SIZE for FTP); -1 when the
    // server does not tell. Raises TransferError.
    std::int64_t remoteSize(const std::string& url);

    // Appends the file's bytes from offset on to the local file (created when missing);
    // offset 0 with fresh empties it first. true: the server sent everything; false: the
    // progress callback cancelled. Raises TransferError for the network and the server,
    // FileCreateError for the local file; httpStatus receives the answer's status.
    bool fetch(const std::string& url, std::int64_t offset, const std::filesystem::path& file, bool fresh,
               long& httpStatus);

private:
    TransferOptions options_;
};

}  // namespace ovidat::workflow
