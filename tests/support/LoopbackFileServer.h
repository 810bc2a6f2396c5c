#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ovidat::test {

// A real file server on a free loopback port, serving one folder read-only: FTP
// (Debian's python3-pyftpdlib, anonymous, passive mode, SIZE and REST) or HTTPS
// (Python's http.server behind TLS with the given PEM certificate and key). A child
// process, stopped when the object goes.
class LoopbackFileServer {
public:
    static LoopbackFileServer ftp(const std::filesystem::path& folder);
    static LoopbackFileServer https(const std::filesystem::path& folder, const std::filesystem::path& certificate,
                                    const std::filesystem::path& key);
    ~LoopbackFileServer();
    LoopbackFileServer(LoopbackFileServer&& other) noexcept;
    LoopbackFileServer(const LoopbackFileServer&) = delete;
    LoopbackFileServer& operator=(const LoopbackFileServer&) = delete;
    LoopbackFileServer& operator=(LoopbackFileServer&&) = delete;

    int port() const { return port_; }
    // "ftp://127.0.0.1:PORT/" or "https://127.0.0.1:PORT/".
    std::string url() const;

private:
    LoopbackFileServer(const std::string& scheme, const std::string& script, const std::vector<std::string>& arguments);

    std::string scheme_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace ovidat::test
