#pragma once

#include <string>

namespace ovidat::exchange {

// The receiving centre's connection parameters, in their record order.
struct TConnectParams {
    std::string Host;
    int Port = 0;
    std::string Login;
    std::string Password;
    std::string ProxyLogin;
    std::string ProxyPassword;

    bool operator==(const TConnectParams&) const = default;
};

}  // namespace ovidat::exchange
