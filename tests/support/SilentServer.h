#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

namespace ovidat::test {

// A server on a free loopback port that accepts connections and never says a word, until
// told to hang up: a database server that does not answer, for the connection-wait tests.
class SilentServer {
public:
    SilentServer() : listener_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client < 0) return;
                std::lock_guard<std::mutex> guard(mutex_);
                clients_.push_back(client);
            }
        });
    }
    ~SilentServer()
    {
        hangUp();
        thread_.join();
        ::close(listener_);
    }
    void hangUp()
    {
        ::shutdown(listener_, SHUT_RDWR);
        std::lock_guard<std::mutex> guard(mutex_);
        for (int client : clients_) {
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
        clients_.clear();
    }
    int port() const { return port_; }

private:
    int listener_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<int> clients_;
    std::thread thread_;
};

}  // namespace ovidat::test
