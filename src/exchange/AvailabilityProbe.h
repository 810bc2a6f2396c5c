#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "exchange/HttpTransport.h"

// Watches whether the centre can be reached at all: a thread of its own asks
// for the head of the channel's address at once and then every interval. The
// start-up channel uses it while the loading window runs, so that with a
// centre that cannot be reached each step fails at once with the reason the
// last probe met, instead of waiting for its own time limit.
namespace ovidat::exchange {

class AvailabilityProbe {
public:
    enum class State { Unknown, Available, Unavailable };

    // Probes url with the channel's options; each probe waits at most the
    // shorter of the interval and the options' time limit.
    AvailabilityProbe(std::string url, TransportOptions options, std::chrono::milliseconds interval);
    // Stops the thread; a probe under way ends within a poll interval.
    ~AvailabilityProbe();
    AvailabilityProbe(const AvailabilityProbe&) = delete;
    AvailabilityProbe& operator=(const AvailabilityProbe&) = delete;

    State state() const { return state_.load(); }
    // Raises the error the last probe met when the centre cannot be reached.
    void requireReachable() const;

private:
    void loop();
    void probeOnce(HttpTransport& transport);

    const std::string url_;
    TransportOptions options_;
    const std::chrono::milliseconds interval_;
    std::atomic<State> state_{State::Unknown};
    mutable std::mutex mutex_;
    std::string failure_;
    bool timedOut_ = false;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace ovidat::exchange
