/*
 * Writes the database-wait notice to a console stream, rate-limited, with Windows line breaks
 * joined into one line.
 */
#include "cli/ConsoleWaitNotice.h"

#include <ostream>

namespace ovidat::cli {

namespace {

std::string consoleLines(std::string text)
{
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR LF pair becomes a single space. A lone CR or LF is copied unchanged.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines += ' ';
            ++i;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

}  // namespace

void ConsoleWaitNotice::stillConnecting(const std::string& databaseName, std::chrono::milliseconds waited)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited);
    // A negative told_ means nothing has been said in this wait. For example, after a first notice
    // at 3 s the next one comes at 13 s or later.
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
