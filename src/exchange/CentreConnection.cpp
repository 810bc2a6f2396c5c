/*
 * Holds the receiving-centre parameters and two RemoteChannels, a main one and a start-up one with
 * a shorter time limit, plus the receive and login services. The constructor gives both channels
 * the same abort flag, certificate file and login handler. setConnectParams gives both channels
 * the same address and proxy credentials. useStartChannel moves both services between the channels
 * together and starts or stops the start-up channel's probe. The connection test swaps the
 * parameters in, calls the centre, logs out and puts the old parameters back. QuietScope hides
 * progress during login and logout.
 */
#include "exchange/CentreConnection.h"

#include "common/BusyScope.h"

namespace ovidat::exchange {
namespace {

// The progress display of a channel off for the lifetime of the scope.
class QuietScope {
public:
    // The previous setting is captured before it is turned off, so the destructor restores it
    // exactly. Nested scopes unwind in reverse order.
    explicit QuietScope(RemoteChannel& channel) : channel_(channel), shown_(channel.showProgress())
    {
        channel_.setShowProgress(false);
    }
    ~QuietScope() { channel_.setShowProgress(shown_); }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    RemoteChannel& channel_;
    bool shown_;
};

}  // namespace

CentreConnection::CentreConnection(ConnectionHooks hooks, const std::atomic<bool>* abortFlag, CentreEndpoint endpoint)
    : hooks_(std::move(hooks)), endpoint_(std::move(endpoint))
{
    // Both channels get identical settings, so switching channels in useStartChannel does not
    // change cancellation, trusted certificates or login behaviour.
    for (RemoteChannel* channel : {&ROWinInetHTTPChannel_, &ROWinInetHTTPChannelForStart_}) {
        channel->setCancelFlag(abortFlag);
        channel->setCaFile(endpoint_.caFile);
        // The handler is given the channel that needs the login, and it logs in over that same
        // channel.
        channel->setLoginHandler([this](RemoteChannel& needing) { return ROWinInetHTTPChannelLoginNeeded(needing); });
    }
}

void CentreConnection::handle(const std::exception& error, bool show)
{
    // Without a handleError hook, errors are dropped.
    if (hooks_.handleError) hooks_.handleError(error, show);
}

void CentreConnection::setConnectParams(const TConnectParams& params)
{
    FConnectParams = params;
    // Both channels get the same URL, built from host, port and the endpoint's scheme. The centre
    // login and password stay in FConnectParams for login on demand.
    const std::string url = centreUrl(params.Host, params.Port, endpoint_.https);
    ROWinInetHTTPChannel_.configure(url, params.ProxyLogin, params.ProxyPassword);
    ROWinInetHTTPChannelForStart_.configure(url, params.ProxyLogin, params.ProxyPassword);
}

void CentreConnection::RestoreConnectParamsFromStorage(const std::function<TConnectParams()>& readSettings)
{
    try {
        // If readSettings throws, nothing changes. If configuring a channel throws, FConnectParams
        // already holds the new values.
        setConnectParams(readSettings());
    } catch (const std::exception& error) {
        handle(error, true);
    }
}

bool CentreConnection::ROWinInetHTTPChannelLoginNeeded(RemoteChannel& channel)
{
    // Progress is turned off during the login exchange and restored on return or on an exception.
    QuietScope quiet(channel);
    TAVRO_LoginSrv login(channel);
    std::string userInfo;
    // The credentials are the centre login from FConnectParams, not the proxy ones.
    const bool accepted = login.Login(FConnectParams.Login, FConnectParams.Password, userInfo);
    // Only the main channel is marked disconnected, whichever channel asked for the login.
    if (!accepted) ROWinInetHTTPChannel_.setConnected(false);
    return accepted;
}

bool CentreConnection::TestConnectToReceivingCenter(const TConnectParams& AConnectParams, bool AShowMessage)
{
    common::BusyScope busy(hooks_.busy);
    // The previous parameters are saved so the test does not change the configured centre. They
    // are restored below on both success and failure.
    const TConnectParams previous = FConnectParams;
    bool succeeded = false;
    try {
        setConnectParams(AConnectParams);
        // The tested parameters are in FConnectParams now, so a login the centre asks for during
        // this call uses the tested credentials.
        ReceiveService_.GetServerUTCTime();
        succeeded = true;
        // The session is closed at the centre that was tested, before the previous
        // parameters come back.
        DisconnectFromReceivingCenter(false);
    } catch (const std::exception& error) {
        handle(error, true);
    }
    // This call is outside the try block, so an error while restoring the parameters reaches the
    // caller.
    setConnectParams(previous);
    // The success message appears only after a successful test. A failure was already shown by the
    // error handler.
    if (succeeded && AShowMessage && hooks_.inform) hooks_.inform(kConnectionEstablishedText, kConnectionTestCaption);
    return succeeded;
}

void CentreConnection::DisconnectFromReceivingCenter(bool AShowMessage)
{
    try {
        // Progress is silenced on the main channel only, even when the services are bound to the
        // start-up channel.
        QuietScope quiet(ROWinInetHTTPChannel_);
        LoginService_.Logout();
    } catch (const std::exception& error) {
        handle(error, AShowMessage);
    }
    // The closed message is shown whether or not Logout threw.
    if (AShowMessage && hooks_.inform) hooks_.inform(kConnectionClosedText, "Сообщение");
}

void CentreConnection::useStartChannel(bool start)
{
    // Both services always move together, so login and receive calls share one channel.
    RemoteChannel& channel = start ? ROWinInetHTTPChannelForStart_ : ROWinInetHTTPChannel_;
    ReceiveService_.bind(channel);
    LoginService_.bind(channel);
    // The probe runs only while the start-up channel is bound.
    if (start)
        ROWinInetHTTPChannelForStart_.startProbe(startProbeInterval_);
    else
        ROWinInetHTTPChannelForStart_.stopProbe();
}

void CentreConnection::setProgressSink(const ProgressSink& sink)
{
    // Both channels report to the same sink, so progress is shown whichever channel is bound.
    ROWinInetHTTPChannel_.setProgressSink(sink);
    ROWinInetHTTPChannelForStart_.setProgressSink(sink);
}

}  // namespace ovidat::exchange
