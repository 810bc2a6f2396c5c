#include "CentreProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "SampleDataFolder.h"
#include "platform/IniFile.h"

extern char** environ;

namespace ovidat::test {
namespace {

std::string readLine(int fd, std::chrono::milliseconds limit)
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
    throw std::runtime_error("tavro-centre did not report its port: \"" + line + "\"");
}

}  // namespace

CentreProcess::CentreProcess() : CentreProcess(testDataFolder() / "templates") {}

CentreProcess::CentreProcess(const std::filesystem::path& templateFolder)
{
    centre::createSampleDataFolder(data_.path(), templateFolder, kLogin, kPassword, centre::HashStrength::Minimal);
    resetSettings();
}

CentreProcess::~CentreProcess()
{
    if (running()) stop();
}

void CentreProcess::start(int port)
{
    if (running()) stop();
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string data = data_.path().string();
    const std::string portText = std::to_string(port);
    const char* argv[] = {OVIDAT_CENTRE_EXECUTABLE, "--data", data.c_str(), "--port", portText.c_str(), nullptr};
    const int failed = posix_spawn(&pid_, OVIDAT_CENTRE_EXECUTABLE, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (failed != 0) {
        ::close(out[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " OVIDAT_CENTRE_EXECUTABLE);
    }
    try {
        const std::string line = readLine(out[0], std::chrono::seconds(15));
        port_ = std::stoi(line.substr(line.rfind(':') + 1));
    } catch (...) {
        ::close(out[0]);
        stop();
        throw;
    }
    ::close(out[0]);
}

int CentreProcess::stop()
{
    if (!running()) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

void CentreProcess::setSetting(const std::string& section, const std::string& key, const std::string& value)
{
    const auto file = data_.path() / "centre.ini";
    platform::TIniFile(file.string()).WriteString(section, key, value);
    // A distinct modification time for every change, however fast they follow each other.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++stamp_));
}

void CentreProcess::resetSettings()
{
    setSetting("Centre", "Maintenance", "0");
    setSetting("Centre", "LatencyMs", "0");
    setSetting("Testing", "Failure", "none");
    setSetting("Testing", "FailOperations", "");
    setSetting("Tickets", "DelayMs", "0");
    setSetting("Tickets", "RejectUnits", "");
}

int CentreProcess::unusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    const int port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

}  // namespace ovidat::test
