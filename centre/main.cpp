// tavro-centre: the reference receiving centre (docs/centre.md).
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

#include "CentreServer.h"
#include "SampleDataFolder.h"
#include "UserDirectory.h"

namespace {

using namespace ovidat::centre;

// SIGTERM and SIGINT end the server cleanly: they are blocked in every thread
// and taken by one waiting thread.
sigset_t terminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

int serve(const std::string& data, const std::string& listen, int port)
{
    const sigset_t signals = terminationSignals();
    // Threads started after this inherit the mask, so the two signals stay pending until the
    // waiter's sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    CentreServices services(data);
    CentreServer server(services, ServerOptions{listen, port, 16});
    // The bound port is printed rather than the option, since --port 0 lets the system choose it.
    const int bound = server.bind();
    const bool https = !services.settings().current()->tlsCertificateFile.empty();
    std::cout << "tavro-centre listening on " << listen << ":" << bound << (https ? " (https)" : "") << std::endl;
    std::thread waiter([&server, signals] {
        int received = 0;
        // Returns once SIGTERM or SIGINT arrives, and then asks the server to stop.
        sigwait(&signals, &received);
        server.stop();
    });
    server.run();
    // Wake the waiter when the server ended for another reason.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}

std::string readPassword()
{
    std::string password;
    // One line without its newline; at end of input the password is empty.
    std::getline(std::cin, password);
    return password;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app("Reference receiving centre of the Ovidat workstation");
    std::string data;
    std::string listen = "127.0.0.1";
    int port = 8020;
    app.add_option("--data", data, "Data folder")->required();
    app.add_option("--listen", listen, "Address to listen on (loopback by default)");
    // 0 asks for any free port.
    app.add_option("--port", port, "Port (0: any free port)")->check(CLI::Range(0, 65535));
    auto* sample = app.add_subcommand("init-sample", "Create a sample data folder from template documents");
    std::string templates;
    std::string login = "Kalm4";
    sample->add_option("--templates", templates, "Folder of template documents")->required()->check(CLI::ExistingDirectory);
    sample->add_option("--user", login, "Login of the sample user");
    auto* addUser = app.add_subcommand("add-user", "Add or replace a user; the password is read from standard input");
    addUser->add_option("login", login, "Login")->required();
    // Returns from main on a parse error or help request.
    CLI11_PARSE(app, argc, argv);
    try {
        // A subcommand runs instead of the server, and --data is required either way.
        if (sample->parsed()) {
            createSampleDataFolder(data, templates, login, readPassword());
            return 0;
        }
        if (addUser->parsed()) {
            UserDirectory::addUser(std::filesystem::path(data) / "users.ini", login, readPassword());
            return 0;
        }
        return serve(data, listen, port);
    } catch (const std::exception& error) {
        std::cerr << "tavro-centre: " << error.what() << std::endl;
        return 1;
    }
}
