/*
 * Reads a password from exactly one of four command-line sources. declare() registers the options
 * and makes each pair mutually exclusive. read() then returns the one that was given, or nullopt
 * so the caller can fall back. readPasswordFromDescriptor reads one line from a file descriptor
 * and closes it. Buffers that held the password are wiped where they are left behind.
 */
#include "cli/PasswordOptions.h"

// GCC 12 sees a possible null string inside CLI11's inlined split helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/TerminalInput.h"
#include "common/Errors.h"

namespace ovidat::cli {

namespace {

// A password line is short; anything longer is no password.
constexpr std::size_t kLineLimit = 4096;

}  // namespace

// Reads one byte at a time, so nothing beyond the line is taken from the descriptor. EINTR is
// retried. Any other read error wipes the partial line, closes the descriptor and throws.
common::SecretString readPasswordFromDescriptor(int fd)
{
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            common::wipe(line);
            ::close(fd);
            throw Error("Не удалось прочитать пароль из дескриптора " + std::to_string(fd) + ": " +
                        std::strerror(error));
        }
        // Stops at end of input, at '\n', or once kLineLimit bytes are held; the byte read at the
        // limit is dropped, so a longer line is cut to 4096 bytes.
        if (n == 0 || c == '\n' || line.size() >= kLineLimit) break;
        line += c;
    }
    ::close(fd);
    // A CRLF line end loses its '\r' too; "secret\r\n" gives "secret".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    common::SecretString password(std::move(line));
    common::wipe(line);
    return password;
}

void PasswordOptions::declare(CLI::App& command, const std::string& what)
{
    auto* argument = command.add_option("--password", argument_,
                                        what +
                                            " as an argument (unsafe: visible to every user in the process "
                                            "list and kept in shell history; prefer the options below)");
    auto* prompt = command.add_flag("--password-prompt", prompt_, what + ": typed at the terminal without echo");
    auto* fd = command.add_option("--password-fd", fd_, what + ": the first line read from this file descriptor")
                   ->check(CLI::NonNegativeNumber);
    auto* variable = command.add_option("--password-env", variable_, what + ": read from this environment variable");
    // These three calls cover all six pairs, so CLI11 rejects any two sources given together.
    argument->excludes(prompt)->excludes(fd)->excludes(variable);
    prompt->excludes(fd)->excludes(variable);
    fd->excludes(variable);
}

std::optional<common::SecretString> PasswordOptions::read(TerminalInput& input, std::ostream& err,
                                                          const std::string& prompt)
{
    // The checks run in the order argument, prompt, descriptor, variable; the exclusions leave at
    // most one of them set. The argument is moved out and the member wiped.
    if (!argument_.empty()) {
        common::SecretString password(std::move(argument_));
        common::wipe(argument_);
        return password;
    }
    if (prompt_) return common::SecretString(input.secret(prompt, err));
    if (fd_ >= 0) return readPasswordFromDescriptor(fd_);
    if (!variable_.empty()) {
        const char* value = std::getenv(variable_.c_str());
        // A named variable that is not set is an error rather than a fallback to the installation
        // password.
        if (value == nullptr) throw Error("Переменная окружения " + variable_ + " не задана");
        common::SecretString password(value);
        ::unsetenv(variable_.c_str());
        return password;
    }
    // nullopt means no option was used; DbCommand then uses the installation password.
    return std::nullopt;
}

}  // namespace ovidat::cli
