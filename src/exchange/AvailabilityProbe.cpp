#include "exchange/AvailabilityProbe.h"

#include "common/Errors.h"

namespace ovidat::exchange {
namespace {

// The failures that say the centre cannot be reached; any other (an HTTP
// status, a certificate the channel refuses) is left for the call to report.
bool unreachable(const std::string& message)
{
    return message == kCannotConnectMessage || message == kNotResolvedMessage || message == kTimedOutMessage;
}

}  // namespace

AvailabilityProbe::AvailabilityProbe(std::string url, TransportOptions options, std::chrono::milliseconds interval)
    : url_(std::move(url)), options_(std::move(options)), interval_(interval)
{
    options_.timeLimit = std::min(options_.timeLimit, interval_);
    thread_ = std::thread([this] { loop(); });
}

AvailabilityProbe::~AvailabilityProbe()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AvailabilityProbe::requireReachable() const
{
    if (state_ != State::Unavailable) return;
    std::lock_guard lock(mutex_);
    throw RemoteCallError(failure_, timedOut_);
}

void AvailabilityProbe::probeOnce(HttpTransport& transport)
{
    try {
        transport.probe(url_, options_, &stopping_);
        state_ = State::Available;
    } catch (const RemoteCallError& error) {
        if (!unreachable(error.what())) {
            state_ = State::Available;
            return;
        }
        std::lock_guard lock(mutex_);
        failure_ = error.what();
        timedOut_ = failure_ == kTimedOutMessage;
        state_ = State::Unavailable;
    } catch (const std::exception&) {
        // Stopped while probing, or out of resources: no verdict.
    }
}

void AvailabilityProbe::loop()
{
    HttpTransport transport;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        probeOnce(transport);
        lock.lock();
        wake_.wait_for(lock, interval_, [this] { return stopping_.load(); });
    }
}

}  // namespace ovidat::exchange
