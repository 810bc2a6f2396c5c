#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <string>

#include "exchange/ConnectParams.h"
#include "exchange/ReceiveService.h"
#include "exchange/RemoteChannel.h"

namespace ovidat::exchange {

// What the connection asks of the layers above it.
struct ConnectionHooks {
    // The program's error handler: the user's text for the error, shown when show is set.
    std::function<std::string(const std::exception& error, bool show)> handleError;
    // An information message box (text, caption).
    std::function<void(const std::string& text, const std::string& caption)> inform;
    // The wait cursor on (true) and off (false).
    std::function<void(bool)> busy;
};

// How the workstation reaches the centre: the scheme and, for https, the
// certificate file to trust instead of the system store (deployment values).
struct CentreEndpoint {
    bool https = false;
    std::string caFile;
};

inline constexpr std::chrono::milliseconds kMainChannelTimeLimit{180000};
inline constexpr std::chrono::milliseconds kStartChannelTimeLimit{15000};
// How often the start-up channel probes the centre's availability while it is bound.
inline constexpr std::chrono::milliseconds kStartChannelProbeInterval{10000};

inline constexpr const char* kConnectionTestCaption = "Проверка соединения";
inline constexpr const char* kConnectionEstablishedText = "Соединение установлено!";
inline constexpr const char* kConnectionClosedText = "Соединение разорвано";

// The receiving-centre connection the data module owns: the parameters, the
// main and start-up channels, the two services bound to one of them, login on
// demand, the connection test and the disconnect.
class CentreConnection {
public:
    CentreConnection(ConnectionHooks hooks, const std::atomic<bool>* abortFlag, CentreEndpoint endpoint = {});

    const TConnectParams& ConnectParams() const { return FConnectParams; }
    // Copies the parameters and gives the address and credentials to both channels.
    void setConnectParams(const TConnectParams& params);
    // Sets the parameters read by readSettings; an error goes to the error handler, shown.
    void RestoreConnectParamsFromStorage(const std::function<TConnectParams()>& readSettings);
    bool TestConnectToReceivingCenter(const TConnectParams& AConnectParams, bool AShowMessage);
    void DisconnectFromReceivingCenter(bool AShowMessage);
    // Login on demand; true when the centre accepted the login and password.
    bool ROWinInetHTTPChannelLoginNeeded(RemoteChannel& channel);

    RemoteChannel& ROWinInetHTTPChannel() { return ROWinInetHTTPChannel_; }
    RemoteChannel& ROWinInetHTTPChannelForStart() { return ROWinInetHTTPChannelForStart_; }
    TAVRO_ReceiveServiceSrv& ReceiveService() { return ReceiveService_; }
    TAVRO_LoginSrv& LoginService() { return LoginService_; }
    // Binds both services to the start-up channel (true; its availability probe
    // runs meanwhile) or back to the main one.
    void useStartChannel(bool start);
    // The start-up channel's probe interval (kStartChannelProbeInterval).
    void setStartProbeInterval(std::chrono::milliseconds interval) { startProbeInterval_ = interval; }
    // Transfer progress of both channels (event 1226 in the application).
    void setProgressSink(const ProgressSink& sink);

private:
    void handle(const std::exception& error, bool show);

    ConnectionHooks hooks_;
    CentreEndpoint endpoint_;
    std::chrono::milliseconds startProbeInterval_ = kStartChannelProbeInterval;
    TConnectParams FConnectParams;
    RemoteChannel ROWinInetHTTPChannel_{kMainChannelTimeLimit};
    RemoteChannel ROWinInetHTTPChannelForStart_{kStartChannelTimeLimit};
    TAVRO_ReceiveServiceSrv ReceiveService_{ROWinInetHTTPChannel_};
    TAVRO_LoginSrv LoginService_{ROWinInetHTTPChannel_};
};

}  // namespace ovidat::exchange
