/*
 * Serves the centre over HTTP, or HTTPS when a certificate and key are configured: calls are
 * POSTed to /bin as binary frames that handler_ decodes and answers, and /update serves the files
 * under application/files. Settings read on each call can add latency or inject a stall, a dropped
 * body, a 404 or a 500 for chosen operations. stopping_ and runEnded_ coordinate stop() with run()
 * on other threads so a stop issued before the listening loop starts is not lost.
 */
#include "CentreServer.h"

#include <httplib.h>

#include <thread>

#include "common/Errors.h"

namespace ovidat::centre {
namespace {

// kStallLimit caps a simulated stall, kWaitStep is how often waits check for a stop, and answers
// under kCopyBelowBytes (1 MiB) are copied into the response.
constexpr auto kStallLimit = std::chrono::minutes(10);
constexpr auto kWaitStep = std::chrono::milliseconds(20);
constexpr const char* kMessageType = "application/octet-stream";
constexpr std::size_t kCopyBelowBytes = std::size_t{1} << 20;

// A plain server, or an https one when centre.ini names a certificate and key
// (paths relative to the data folder).
std::unique_ptr<httplib::Server> makeServer(CentreServices& services)
{
    const auto settings = services.settings().current();
    // Neither file set gives plain HTTP; exactly one set is an error; both are resolved against
    // the data folder.
    if (settings->tlsCertificateFile.empty() && settings->tlsKeyFile.empty())
        return std::make_unique<httplib::Server>();
    if (settings->tlsCertificateFile.empty() || settings->tlsKeyFile.empty())
        throw Error("centre.ini: [Tls] needs both CertificateFile and KeyFile");
    const std::string certificate = (services.folder() / settings->tlsCertificateFile).string();
    const std::string key = (services.folder() / settings->tlsKeyFile).string();
    auto server = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
    if (!server->is_valid())
        throw Error("Cannot serve https with the certificate " + certificate + " and the key " + key +
                    " (unreadable, not PEM, or the key does not belong to the certificate)");
    return server;
}

}  // namespace

CentreServer::CentreServer(CentreServices& services, ServerOptions options)
    : services_(services), options_(std::move(options)), handler_(services), server_(makeServer(services))
{
    // At least two worker threads whatever the options say, e.g. threads 0 gives 2.
    const int threads = std::max(2, options_.threads);
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    // The limit is taken from the settings at construction; later changes to maxRequestBytes do
    // not resize it.
    server_->set_payload_max_length(services_.settings().current()->maxRequestBytes + 16);
    server_->set_read_timeout(30, 0);
    server_->set_write_timeout(30, 0);
    server_->set_keep_alive_max_count(1000);
    server_->Post("/bin", [this](const httplib::Request& request, httplib::Response& response) {
        serveCall(request, response);
    });
    server_->set_mount_point("/update", (services_.folder() / "application" / "files").string());
}

CentreServer::~CentreServer()
{
    stop();
}

int CentreServer::bind()
{
    // Port 0 asks for any free port and returns the chosen one; otherwise the requested port, or
    // -1 when binding fails; either failure raises.
    const int port = options_.port == 0 ? server_->bind_to_any_port(options_.listen)
                                        : (server_->bind_to_port(options_.listen, options_.port) ? options_.port : -1);
    if (port <= 0)
        throw Error("Cannot listen on " + options_.listen + ":" + std::to_string(options_.port));
    return port;
}

void CentreServer::run()
{
    services_.queue().start();
    // A stop that came first skips the loop, but the queue is still stopped below.
    if (!stopping_) server_->listen_after_bind();
    // Set before the queue stops, so a stop() waiting in its loop can go on.
    runEnded_ = true;
    services_.queue().stop();
}

void CentreServer::stop()
{
    stopping_ = true;
    // A stop that comes before the listening loop runs would be lost (the loop would
    // then run for ever): wait until it runs, or until run() is over, first.
    for (int i = 0; i < 500 && !server_->is_running() && !runEnded_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server_->stop();
}

bool CentreServer::waitUnlessStopping(std::chrono::milliseconds duration) const
{
    // Returns true after the full duration and false as soon as stopping_ is set; sleeps in 20 ms
    // steps, the last one shortened, e.g. 50 ms sleeps 20, 20, then 10.
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!stopping_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kWaitStep, end - now));
    }
    return false;
}

void CentreServer::serveCall(const httplib::Request& request, httplib::Response& response)
{
    const auto settings = services_.settings().current();
    const auto call = handler_.decode(request.body);
    // When a stop cuts the latency short the call returns with the response left as it is.
    if (settings->latency.count() > 0 && !waitUnlessStopping(settings->latency)) return;
    // An undecodable call has an empty operation name, which failureApplies still judges.
    const std::string operation = call ? call->operation() : std::string();
    if (settings->failureApplies(operation)) {
        switch (settings->failure) {
            case FailureMode::Stall:
                // The stall ends with 503 after ten minutes, or earlier on stop.
                waitUnlessStopping(kStallLimit);
                response.status = 503;
                return;
            case FailureMode::Drop:
                // Headers go out, then the connection closes without the promised body.
                response.set_content_provider(
                    64, kMessageType, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
                return;
            case FailureMode::Http404:
                response.status = 404;
                response.set_content("Not Found", "text/plain");
                return;
            case FailureMode::Http500:
                response.status = 500;
                response.set_content("Internal Server Error", "text/plain");
                return;
            case FailureMode::None:
                break;
        }
    }
    auto frame = std::make_shared<std::string>(handler_.answer(call));
    // E.g. a 200 KB answer is copied, while a 5 MiB answer is streamed.
    if (frame->size() < kCopyBelowBytes) {
        response.set_content(*frame, kMessageType);
        return;
    }
    // Large answers are streamed from the one frame instead of being copied.
    response.set_content_provider(frame->size(), kMessageType,
                                  [frame](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      // The lambda holds the shared_ptr, keeping the frame alive
                                      // after serveCall returns; each chunk is clipped to the
                                      // bytes left after offset.
                                      return sink.write(frame->data() + offset,
                                                        std::min(length, frame->size() - offset));
                                  });
}

}  // namespace ovidat::centre
