/*
 * Reads a password line from the configured stream. When that stream is marked as a terminal, it
 * prompts on err and hides the typed characters through a scoped guard that switches echo off
 * around the read.
 */
#include "cli/TerminalInput.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "common/Errors.h"

namespace ovidat::cli {

namespace {

// Switches the terminal's echo off for its lifetime.
class EchoOff {
public:
    EchoOff()
    {
        // When standard input is no terminal, tcgetattr fails and the guard neither changes nor
        // later restores any setting.
        active_ = ::tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (!active_) return;
        termios quiet = saved_;
        // Only ECHO is cleared; line input stays on, so getline still receives a whole line after
        // Enter.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff()
    {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace

TerminalInput TerminalInput::standardInput()
{
    return TerminalInput(std::cin, ::isatty(STDIN_FILENO) == 1);
}

common::SecretString TerminalInput::secret(const std::string& prompt, std::ostream& err)
{
    std::string line;
    bool read = false;
    if (terminal_) {
        err << prompt << std::flush;
        // Made after the prompt is flushed, so the prompt shows first and echo comes back when the
        // read ends, even on an exception.
        EchoOff quiet;
        read = static_cast<bool>(std::getline(*in_, line));
        // Prints the newline the user's Enter did not echo, so later output starts on a fresh
        // line.
        err << '\n';
    } else {
        read = static_cast<bool>(std::getline(*in_, line));
    }
    if (!read) throw Error("No password given: standard input has ended");
    // Drops one trailing CR, so a line written with CRLF gives the same password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    common::SecretString password(std::move(line));
    common::wipe(line);
    return password;
}

}  // namespace ovidat::cli
