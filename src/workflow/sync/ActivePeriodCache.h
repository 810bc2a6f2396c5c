#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "exchange/ServiceContract.pb.h"

namespace ovidat::workflow {

// The collection periods the receiving centre has open, per template, as last
// loaded; valid for one hour after the load.
class ActivePeriodCache {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr std::chrono::hours kLifetime{1};

    explicit ActivePeriodCache(Clock clock = [] { return std::chrono::system_clock::now(); });

    // The cache exists from its first use on (until it expires).
    bool created() const { return created_; }
    void create() { created_ = true; }
    // Replaces the cache by the centre's list and stamps it with the current time.
    void store(const exchange::wire::TemplatePeriodList& periods);

    // The cache exists and is younger than one hour. An older one is dropped
    // (onExpired is called first) and the answer is false.
    bool IsActivePeriods();
    // IsActivePeriods and the template has an entry; its periods go to outList.
    bool TryGetTemplateActivePeriods(std::int64_t AIdFT, std::vector<std::int64_t>& outList);

    std::optional<std::chrono::system_clock::time_point> LastRcUpdateTimestamp() const { return stamp_; }
    // Called when an expired cache is dropped: the current template document is reloaded.
    void setOnExpired(std::function<void()> onExpired) { onExpired_ = std::move(onExpired); }

private:
    Clock clock_;
    bool created_ = false;
    std::map<std::int64_t, std::vector<std::int64_t>> periods_;
    std::optional<std::chrono::system_clock::time_point> stamp_;
    std::function<void()> onExpired_;
};

}  // namespace ovidat::workflow
