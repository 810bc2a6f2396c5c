/*
 * Carries service calls to the centre: invoke stamps service, operation and session token on the
 * request, exchange frames and posts it through HttpTransport and decodes the answer, and
 * takeResult turns a server exception into RemoteServerError. An answer of the session-not-found
 * class makes invoke run the login handler once and repeat the call. The session is a random hex
 * token replaced by configure and newSession; an optional AvailabilityProbe is consulted before
 * each transfer.
 */
#include "exchange/RemoteChannel.h"

#include <sodium.h>

#include <cstdio>

#include "exchange/MessageFrame.h"
#include "exchange/RemoteErrorMessages.h"
#include "exchange/ServiceNames.h"

namespace ovidat::exchange {
namespace {

// Sixteen random bytes become 32 hex digits; hex holds 33 characters for the terminating zero.
std::string newSessionToken()
{
    if (sodium_init() < 0) throw Error("The random number source is not available");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// Sends the end of a transfer to the progress display on every way out.
class ProgressScope {
public:
    // Start is sent on construction and End from the destructor, both with zero counts.
    explicit ProgressScope(const ProgressSink* sink) : sink_(sink)
    {
        if (sink_ != nullptr) (*sink_)(0, 0, TransferStage::Start);
    }
    ~ProgressScope()
    {
        try {
            if (sink_ != nullptr) (*sink_)(0, 0, TransferStage::End);
        } catch (...) {
            // A failing display must not replace the call's own outcome.
        }
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    const ProgressSink* sink_;
};

}  // namespace

RemoteServerError::RemoteServerError(std::string className, const std::string& serverMessage)
    : RemoteCallError(kServerExceptionPrefix + serverMessage), className_(std::move(className)),
      serverMessage_(serverMessage)
{
}

LoginRefusedError::LoginRefusedError() : Error(kLoginRefusedText) {}

std::string centreUrl(const std::string& host, int port, bool https)
{
    char url[512];
    std::snprintf(url, sizeof url, https ? "https://%s:%d/bin" : "http://%s:%d/bin", host.c_str(), port);
    return url;
}

RemoteChannel::RemoteChannel(std::chrono::milliseconds timeLimit)
    : transport_(std::make_unique<HttpTransport>()), session_(newSessionToken())
{
    options_.timeLimit = timeLimit;
}

RemoteChannel::~RemoteChannel() = default;

// A new address or user starts a fresh session; a running probe is restarted to watch the new
// address with the new options.
void RemoteChannel::configure(std::string url, std::string userName, std::string password)
{
    url_ = std::move(url);
    options_.userName = std::move(userName);
    options_.password = std::move(password);
    newSession();
    if (probe_) startProbe(probeInterval_);
}

void RemoteChannel::startProbe(std::chrono::milliseconds interval)
{
    // The old probe is destroyed before the new one is made, so at most one runs.
    probe_.reset();
    probeInterval_ = interval;
    probe_ = std::make_unique<AvailabilityProbe>(url_, options_, interval);
}

void RemoteChannel::stopProbe()
{
    probe_.reset();
}

AvailabilityProbe::State RemoteChannel::availability() const
{
    return probe_ ? probe_->state() : AvailabilityProbe::State::Unknown;
}

void RemoteChannel::newSession()
{
    session_ = newSessionToken();
    connected_ = false;
}

wire::Response RemoteChannel::exchange(const wire::Request& request)
{
    if (probe_) probe_->requireReachable();
    // loginOnDemand turns showProgress_ off, so the login's own calls show no progress.
    const bool show = showProgress_ && progress_;
    ProgressScope scope(show ? &progress_ : nullptr);
    TransferProgressFn onProgress;
    if (show)
        onProgress = [this](std::int64_t received, std::int64_t total) {
            progress_(received, total, TransferStage::Progress);
        };
    wire::Response response;
    {
        // The received frame goes as soon as it is parsed.
        const std::string answer = transport_->post(url_, encodeFrame(request), options_, cancel_, onProgress);
        if (!decodeFrame(answer, response)) throw RemoteCallError("The server's answer is not a valid message");
    }
    return response;
}

wire::Result RemoteChannel::takeResult(wire::Response response)
{
    if (response.has_result()) return std::move(*response.mutable_result());
    if (response.has_exception())
        throw RemoteServerError(response.exception().class_name(), response.exception().message());
    throw RemoteCallError("The server's answer is not a valid message");
}

bool RemoteChannel::loginOnDemand()
{
    // loggingIn_ keeps a login that itself meets an unknown session from starting another; the
    // session error then goes on to takeResult.
    if (!loginHandler_ || loggingIn_) return false;
    loggingIn_ = true;
    const bool shown = showProgress_;
    showProgress_ = false;
    bool loggedIn = false;
    try {
        loggedIn = loginHandler_(*this);
    } catch (...) {
        loggingIn_ = false;
        showProgress_ = shown;
        throw;
    }
    loggingIn_ = false;
    showProgress_ = shown;
    if (!loggedIn) {
        // A refused login leaves the channel not connected and raises LoginRefusedError instead of
        // the session error.
        connected_ = false;
        throw LoginRefusedError();
    }
    return true;
}

wire::Result RemoteChannel::invoke(std::string_view service, std::string_view operation, wire::Request request)
{
    request.set_service(std::string(service));
    request.set_operation(std::string(operation));
    request.set_session(session_);
    wire::Response response = exchange(request);
    // Only the session-not-found class triggers a login and one retry; a second session error
    // passes on through takeResult.
    if (response.has_exception() && response.exception().class_name() == kSessionNotFoundClass && loginOnDemand()) {
        // Set again so the retry carries whatever session the channel holds after the login.
        request.set_session(session_);
        response = exchange(request);
    }
    wire::Result result = takeResult(std::move(response));
    // Set only after takeResult, so a server exception or transport error leaves it unchanged.
    connected_ = true;
    return result;
}

}  // namespace ovidat::exchange
