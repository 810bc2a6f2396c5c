/*
 * Keeps token-to-session entries under one mutex. open binds a token and caps each login's
 * sessions, touch first sweeps out idle sessions and then refreshes the one found, and close
 * forgets a token.
 */
#include "SessionTable.h"

#include <cstddef>

namespace ovidat::centre {

void SessionTable::open(const std::string& token, const std::string& login)
{
    std::lock_guard lock(mutex_);
    // Rebinding an existing token adds no session, so only new tokens trigger eviction, keeping
    // each login at kSessionsPerUser at most.
    if (sessions_.count(token) == 0) dropLeastRecentlyUsedOf(login);
    sessions_[token] = Session{login, Clock::now()};
}

void SessionTable::dropLeastRecentlyUsedOf(const std::string& login)
{
    std::size_t held = 0;
    auto oldest = sessions_.end();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        if (it->second.login != login) continue;
        ++held;
        if (oldest == sessions_.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    // held above zero guarantees that oldest points at an entry.
    if (held >= kSessionsPerUser) sessions_.erase(oldest);
}

void SessionTable::close(const std::string& token)
{
    std::lock_guard lock(mutex_);
    sessions_.erase(token);
}

std::optional<std::string> SessionTable::touch(const std::string& token, std::chrono::minutes idleLimit)
{
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    dropExpired(now, idleLimit);
    const auto found = sessions_.find(token);
    if (found == sessions_.end()) return std::nullopt;
    found->second.lastUse = now;
    return found->second.login;
}

std::int64_t SessionTable::count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::int64_t>(sessions_.size());
}

void SessionTable::dropExpired(Clock::time_point now, std::chrono::minutes idleLimit)
{
    // Idle exactly idleLimit still lives. Each touch scans every session.
    for (auto it = sessions_.begin(); it != sessions_.end();)
        it = now - it->second.lastUse > idleLimit ? sessions_.erase(it) : std::next(it);
}

}  // namespace ovidat::centre
