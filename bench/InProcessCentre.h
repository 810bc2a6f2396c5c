#pragma once

#include <filesystem>
#include <thread>
#include <utility>

#include "CentreServer.h"
#include "CentreServices.h"

namespace ovidat::bench {

// A reference centre served in this process on a free loopback port, over a data folder
// it owns: the folder is removed when the centre stops.
struct InProcessCentre {
    explicit InProcessCentre(std::filesystem::path dataFolder) : folder(std::move(dataFolder)) {}
    ~InProcessCentre()
    {
        server.stop();
        thread.join();
        std::filesystem::remove_all(folder);
    }
    InProcessCentre(const InProcessCentre&) = delete;
    InProcessCentre& operator=(const InProcessCentre&) = delete;

    std::filesystem::path folder;
    centre::CentreServices services{folder};
    centre::CentreServer server{services, centre::ServerOptions{"127.0.0.1", 0, 16}};
    int port = server.bind();
    std::thread thread{[this] { server.run(); }};
};

}  // namespace ovidat::bench
