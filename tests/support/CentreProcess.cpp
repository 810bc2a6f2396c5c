/*
 * Runs the centre executable as a child process for tests, serving a data folder that the object
 * builds from templates inside its own temporary folder. Construction fills that folder with
 * sample data and writes the default settings. start launches the child through
 * startListeningChild and keeps its pid and the port it reports. stop and the destructor end it
 * with SIGTERM and reap it. Settings go into centre.ini in the data folder, and each write moves
 * the file's modification time further forward.
 */
#include "CentreProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "ChildProcess.h"
#include "SampleDataFolder.h"
#include "platform/IniFile.h"

namespace ovidat::test {

// Delegates to the other constructor with the templates folder under the shared test data folder.
CentreProcess::CentreProcess() : CentreProcess(testDataFolder() / "templates") {}

CentreProcess::CentreProcess(const std::filesystem::path& templateFolder)
{
    centre::createSampleDataFolder(data_.path(), templateFolder, kLogin, kPassword, centre::HashStrength::Minimal);
    // Writes the defaults before any start, so the first run already reads them.
    resetSettings();
}

CentreProcess::~CentreProcess()
{
    if (running()) stop();
}

void CentreProcess::start(int port)
{
    // A second start first stops the running child, so pid_ never loses track of a live process.
    if (running()) stop();
    const ListeningChild child = startListeningChild(
        {OVIDAT_CENTRE_EXECUTABLE, "--data", data_.path().string(), "--port", std::to_string(port)}, "tavro-centre",
        [](const std::string& line) { return std::stoi(line.substr(line.rfind(':') + 1)); });
    pid_ = child.pid;
    // Kept from the child's report, not from the argument, so start(0) still leaves the real port
    // here.
    port_ = child.port;
}

int CentreProcess::stop()
{
    // -1 when no child runs, so a second stop does nothing.
    if (!running()) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the process gone, so running() is false and the destructor sends no second signal.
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
    // Each call goes through setSetting and adds one second to stamp_; after these six, the file's
    // time stands six seconds past the moment of the last write.
    setSetting("Centre", "Maintenance", "0");
    setSetting("Centre", "LatencyMs", "0");
    setSetting("Testing", "Failure", "none");
    setSetting("Testing", "FailOperations", "");
    setSetting("Tickets", "DelayMs", "0");
    setSetting("Tickets", "RejectUnits", "");
}

int CentreProcess::unusedPort()
{
    // Binding port 0 lets the kernel choose a free loopback port; getsockname reads it back, and
    // closing the socket leaves that port with nothing listening.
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
