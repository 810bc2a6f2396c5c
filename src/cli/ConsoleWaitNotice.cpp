#include "cli/ConsoleWaitNotice.h"

#include <ostream>

namespace ovidat::cli {

namespace {

std::string consoleLines(std::string text)
{
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, " ");
    return text;
}

}  // namespace

void ConsoleWaitNotice::stillConnecting(const std::string& databaseName, std::chrono::milliseconds waited)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited);
    if (told_.count() < 0) {
        err_ << consoleLines(db::connectWaitText(databaseName, waited)) << std::endl;
        told_ = seconds;
    } else if (seconds - told_ >= std::chrono::seconds(10)) {
        err_ << "... " << seconds.count() << " с" << std::endl;
        told_ = seconds;
    }
}

void ConsoleWaitNotice::connectingEnded()
{
    told_ = std::chrono::seconds(-1);
}

}  // namespace ovidat::cli
