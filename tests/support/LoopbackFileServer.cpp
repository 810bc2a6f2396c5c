#include "LoopbackFileServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace ovidat::test {
namespace {

// Debian's interpreter, where python3-pyftpdlib is installed (not one of a user's own).
constexpr const char* kPython = "/usr/bin/python3";

// Each script binds port 0 on loopback, prints the port and serves until stopped.
constexpr const char* kFtpScript = R"(import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.CRITICAL)
authorizer = DummyAuthorizer()
authorizer.add_anonymous(sys.argv[1])
handler = FTPHandler
handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
)";

constexpr const char* kHttpsScript = R"(import functools, http.server, ssl, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
handler = functools.partial(Quiet, directory=sys.argv[1])
class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a client that refuses the certificate is expected
server = Server(("127.0.0.1", 0), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[2], sys.argv[3])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

std::string readLine(int fd, std::chrono::milliseconds limit)
{
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0) continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    throw std::runtime_error("the loopback file server did not report its port: \"" + line + "\"");
}

}  // namespace

LoopbackFileServer LoopbackFileServer::ftp(const std::filesystem::path& folder)
{
    return LoopbackFileServer("ftp", kFtpScript, {folder.string()});
}

LoopbackFileServer LoopbackFileServer::https(const std::filesystem::path& folder,
                                             const std::filesystem::path& certificate, const std::filesystem::path& key)
{
    return LoopbackFileServer("https", kHttpsScript, {folder.string(), certificate.string(), key.string()});
}

LoopbackFileServer::LoopbackFileServer(const std::string& scheme, const std::string& script,
                                       const std::vector<std::string>& arguments)
    : scheme_(scheme)
{
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<const char*> argv{kPython, "-c", script.c_str()};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid_, kPython, &actions, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (failed != 0) {
        ::close(out[0]);
        pid_ = -1;
        throw std::runtime_error(std::string("cannot start ") + kPython);
    }
    try {
        port_ = std::stoi(readLine(out[0], std::chrono::seconds(15)));
    } catch (...) {
        ::close(out[0]);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw;
    }
    ::close(out[0]);
}

LoopbackFileServer::LoopbackFileServer(LoopbackFileServer&& other) noexcept
    : scheme_(std::move(other.scheme_)), pid_(other.pid_), port_(other.port_)
{
    other.pid_ = -1;
}

LoopbackFileServer::~LoopbackFileServer()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

std::string LoopbackFileServer::url() const
{
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/";
}

}  // namespace ovidat::test
