#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ovidat::test {

// A server started as a child process that prints the port it listens on as its first line.
struct ListeningChild {
    pid_t pid = -1;
    int port = 0;
};

// Starts `arguments[0]` with `arguments`, its standard output on a pipe, and reads the first
// line it prints within `limit`; `port` takes the port out of that line. When the program
// cannot start, prints no line in time or the line names no port, the child is killed and
// a runtime_error says what `name` failed to do.
ListeningChild startListeningChild(const std::vector<std::string>& arguments, const std::string& name,
                                   const std::function<int(const std::string&)>& port,
                                   std::chrono::milliseconds limit = std::chrono::seconds(15));

}  // namespace ovidat::test
