#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "CentreServices.h"
#include "RequestHandler.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// The centre's HTTP side: POST /bin carries the service calls, GET /update/
// serves the application's update files. Latency, maintenance and the
// failures of centre.ini are applied here, per call.
namespace ovidat::centre {

struct ServerOptions {
    std::string listen = "127.0.0.1";
    int port = 8020;  // 0: any free port
    int threads = 16;
};

class CentreServer {
public:
    CentreServer(CentreServices& services, ServerOptions options);
    ~CentreServer();
    CentreServer(const CentreServer&) = delete;
    CentreServer& operator=(const CentreServer&) = delete;

    // Binds the listening socket; returns the port (the chosen one for port 0).
    int bind();
    // Serves until stop(); the document queue's background step runs meanwhile.
    void run();
    // Ends run() from any thread (or a signal-waiting thread); stalled calls end too.
    void stop();

private:
    void serveCall(const httplib::Request& request, httplib::Response& response);
    bool waitUnlessStopping(std::chrono::milliseconds duration) const;

    CentreServices& services_;
    ServerOptions options_;
    RequestHandler handler_;
    std::unique_ptr<httplib::Server> server_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> runEnded_{false};
};

}  // namespace ovidat::centre
