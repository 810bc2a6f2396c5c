#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "TempDir.h"

namespace ovidat::test {

// A real tavro-centre child process on a free loopback port, serving a data
// folder made from the sample templates (user "tester", password "secret").
class CentreProcess {
public:
    static constexpr const char* kLogin = "tester";
    static constexpr const char* kPassword = "secret";

    CentreProcess();
    // A data folder made from the template documents of another folder.
    explicit CentreProcess(const std::filesystem::path& templateFolder);
    ~CentreProcess();
    CentreProcess(const CentreProcess&) = delete;
    CentreProcess& operator=(const CentreProcess&) = delete;

    // Starts the centre (again) on the data folder, on a free port or the given
    // one; returns once it listens.
    void start(int port = 0);
    // SIGTERM and wait; the exit status as waitpid reports it.
    int stop();
    bool running() const { return pid_ > 0; }

    int port() const { return port_; }
    const std::filesystem::path& dataFolder() const { return data_.path(); }
    // Sets one value of centre.ini; the running centre picks it up at its next call.
    void setSetting(const std::string& section, const std::string& key, const std::string& value);
    // Back to the sample's settings: no maintenance, latency or failure; tickets at once.
    void resetSettings();

    // A free loopback port that nothing listens on (for "server down").
    static int unusedPort();

private:
    TempDir data_;
    pid_t pid_ = -1;
    int port_ = 0;
    int stamp_ = 0;
};

}  // namespace ovidat::test
