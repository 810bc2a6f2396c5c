#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/Errors.h"
#include "exchange/AvailabilityProbe.h"
#include "exchange/HttpTransport.h"
#include "exchange/ServiceContract.pb.h"

namespace ovidat::exchange {

// An exception the centre raised while serving a call; what() carries the
// prefix "An exception was raised on the server: " before the server's text.
class RemoteServerError : public RemoteCallError {
public:
    RemoteServerError(std::string className, const std::string& serverMessage);
    const std::string& className() const { return className_; }
    const std::string& serverMessage() const { return serverMessage_; }

private:
    std::string className_;
    std::string serverMessage_;
};

// The centre refused the login and password of the connection parameters.
class LoginRefusedError : public Error {
public:
    LoginRefusedError();
};

inline constexpr const char* kLoginRefusedText = "Проверьте имя пользователя, пароль и повторите попытку.";

// The stage of a transfer in the progress event (event 1226).
enum class TransferStage : std::int64_t { Start = 1, Progress = 2, End = 3 };
using ProgressSink = std::function<void(std::int64_t received, std::int64_t total, TransferStage stage)>;

// The client channel to the centre: one address, one time limit, one session.
// Each call travels as one framed request and answer (docs/protocol.md); a call
// that reaches the centre without a valid session runs the login handler and,
// when it answers true, is repeated once.
class RemoteChannel {
public:
    using LoginHandler = std::function<bool(RemoteChannel&)>;

    explicit RemoteChannel(std::chrono::milliseconds timeLimit);
    ~RemoteChannel();

    // The target address ("http://host:port/bin") and the credentials for the
    // server and the proxy; a new target starts without a session.
    void configure(std::string url, std::string userName, std::string password);
    const std::string& url() const { return url_; }
    void setCaFile(std::string caFile) { options_.caFile = std::move(caFile); }
    std::chrono::milliseconds timeLimit() const { return options_.timeLimit; }
    void setTimeLimit(std::chrono::milliseconds limit) { options_.timeLimit = limit; }

    // The availability probe (AvailabilityProbe) while the channel is in use:
    // started with the interval, stopped; a new target restarts a running one.
    // While the last probe found the centre unreachable, calls fail at once
    // with its reason.
    void startProbe(std::chrono::milliseconds interval);
    void stopProbe();
    AvailabilityProbe::State availability() const;

    void setLoginHandler(LoginHandler handler) { loginHandler_ = std::move(handler); }
    void setCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }
    void setProgressSink(ProgressSink sink) { progress_ = std::move(sink); }
    // The progress display; off while the channel logs in.
    bool showProgress() const { return showProgress_; }
    void setShowProgress(bool show) { showProgress_ = show; }

    // Calls the operation; the result's parameters ("Result" and out parameters).
    wire::Result invoke(std::string_view service, std::string_view operation, wire::Request request = {});

    const std::string& session() const { return session_; }
    // Forgets the session: the next call logs in again.
    void newSession();
    bool connected() const { return connected_; }
    void setConnected(bool connected) { connected_ = connected; }

private:
    wire::Response exchange(const wire::Request& request);
    wire::Result takeResult(wire::Response response);
    bool loginOnDemand();

    std::unique_ptr<HttpTransport> transport_;
    std::unique_ptr<AvailabilityProbe> probe_;
    std::chrono::milliseconds probeInterval_{0};
    TransportOptions options_;
    std::string url_;
    std::string session_;
    LoginHandler loginHandler_;
    const std::atomic<bool>* cancel_ = nullptr;
    ProgressSink progress_;
    bool showProgress_ = true;
    bool connected_ = false;
    bool loggingIn_ = false;
};

// "http://host:port/bin", or https when the deployment asks for it.
std::string centreUrl(const std::string& host, int port, bool https = false);

}  // namespace ovidat::exchange
