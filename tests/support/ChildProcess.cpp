/*
 * Starts a server program as a child whose standard output goes to a pipe, and reads the first
 * line it prints to learn its port. readLine polls that pipe one byte at a time until a deadline
 * passes. startListeningChild spawns the child, closes the pipe's write end in the parent and
 * hands the line to the caller's parser. If reading or parsing throws, it kills and reaps the
 * child before rethrowing.
 */
#include "ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace ovidat::test {
namespace {

// Polls in 100 ms slices so the deadline is checked even when nothing arrives. A read that returns
// end of file or fails stops the wait at once, and the error quotes the partial line read so far.
std::string readLine(int fd, std::chrono::milliseconds limit, const std::string& name)
{
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0) continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    throw std::runtime_error(name + " did not report its port: \"" + line + "\"");
}

}  // namespace

ListeningChild startListeningChild(const std::vector<std::string>& arguments, const std::string& name,
                                   const std::function<int(const std::string&)>& port, std::chrono::milliseconds limit)
{
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and the child closes its copy of
    // the read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers; the strings stay alive in arguments for the whole
    // call.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ListeningChild child;
    // posix_spawn does not search PATH, so arguments[0] must be a usable path.
    const int failed = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (failed != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + arguments.front());
    }
    // The catch covers both a timeout and a parser exception. SIGKILL and waitpid leave no running
    // or zombie child, and the exception is then rethrown.
    try {
        child.port = port(readLine(out[0], limit, name));
    } catch (...) {
        ::close(out[0]);
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
        throw;
    }
    ::close(out[0]);
    return child;
}

}  // namespace ovidat::test
