/*
 * Starts FTP or HTTPS file servers for tests as Python child processes running inline scripts.
 * Each script binds a kernel-chosen loopback port and prints only that port as its first line. The
 * factories choose the script and its arguments. The private constructor launches it through
 * startListeningChild and keeps the pid and port, and the destructor sends SIGTERM and reaps the
 * child. A move hands the process over and leaves pid -1 in the source, so only one object stops a
 * given child.
 */
#include "LoopbackFileServer.h"

#include <signal.h>
#include <sys/wait.h>

#include "ChildProcess.h"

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

// Reads the folder, certificate and key from sys.argv[1], [2] and [3], in the order https passes
// them.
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

}  // namespace

LoopbackFileServer LoopbackFileServer::ftp(const std::filesystem::path& folder)
{
    // The folder becomes sys.argv[1], the home directory given to the anonymous user.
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
    // With -c, the script text is the program, and the arguments after it reach the script as
    // sys.argv[1] onward.
    std::vector<std::string> argv{kPython, "-c", script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ListeningChild child =
        startListeningChild(argv, "the loopback file server", [](const std::string& line) { return std::stoi(line); });
    pid_ = child.pid;
    port_ = child.port;
}

LoopbackFileServer::LoopbackFileServer(LoopbackFileServer&& other) noexcept
    : scheme_(std::move(other.scheme_)), pid_(other.pid_), port_(other.port_)
{
    // The moved-from object's destructor then returns at its pid check without signalling.
    other.pid_ = -1;
}

LoopbackFileServer::~LoopbackFileServer()
{
    // Only an object that still owns a started child stops it.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

std::string LoopbackFileServer::url() const
{
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/";
}

}  // namespace ovidat::test
