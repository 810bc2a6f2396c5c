#pragma once

#include <chrono>
#include <iosfwd>

#include "db/FirebirdConnection.h"

namespace ovidat::cli {

// Tells a console user that the database engine keeps the command waiting:
// the explanation once, then the time waited every ten seconds.
class ConsoleWaitNotice : public db::IConnectWaitObserver {
public:
    explicit ConsoleWaitNotice(std::ostream& err) : err_(err) {}
    void stillConnecting(const std::string& databaseName, std::chrono::milliseconds waited) override;
    void connectingEnded() override;

private:
    std::ostream& err_;
    std::chrono::seconds told_{-1};
};

}  // namespace ovidat::cli
