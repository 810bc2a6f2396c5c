#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// The centre's sessions: the client's session token, bound to a user by a
// successful login, forgotten at logout or after an idle time.
namespace ovidat::centre {

class SessionTable {
public:
    using Clock = std::chrono::steady_clock;
    // Sessions one user may hold at once; a further login drops the user's least
    // recently used one, so that logins with ever new tokens cannot fill the memory.
    static constexpr std::size_t kSessionsPerUser = 64;

    void open(const std::string& token, const std::string& login);
    void close(const std::string& token);
    // The user of a live session (its idle time restarts), nullopt otherwise.
    std::optional<std::string> touch(const std::string& token, std::chrono::minutes idleLimit);
    std::int64_t count() const;

private:
    struct Session {
        std::string login;
        Clock::time_point lastUse;
    };
    void dropExpired(Clock::time_point now, std::chrono::minutes idleLimit);
    void dropLeastRecentlyUsedOf(const std::string& login);

    mutable std::mutex mutex_;
    std::map<std::string, Session> sessions_;
};

}  // namespace ovidat::centre
