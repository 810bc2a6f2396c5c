/*
 * Groups the centre's open collection periods by template id and stamps them with the load time.
 * Every read goes through IsActivePeriods, which drops the cache and calls onExpired once it is an
 * hour old.
 */
#include "workflow/sync/ActivePeriodCache.h"

namespace ovidat::workflow {

ActivePeriodCache::ActivePeriodCache(Clock clock) : clock_(std::move(clock)) {}

void ActivePeriodCache::store(const exchange::wire::TemplatePeriodList& periods)
{
    std::map<std::int64_t, std::vector<std::int64_t>> loaded;
    for (const auto& item : periods.items()) loaded[item.id_ft()].push_back(item.id_p());
    periods_ = std::move(loaded);
    created_ = true;
    stamp_ = clock_();
}

bool ActivePeriodCache::IsActivePeriods()
{
    if (!created_) return false;
    // If create() was called without store(), there is no stamp, so the first check treats the
    // cache as expired.
    if (stamp_ && clock_() - *stamp_ < kLifetime) return true;
    if (onExpired_) onExpired_();
    periods_.clear();
    stamp_.reset();
    created_ = false;
    return false;
}

bool ActivePeriodCache::TryGetTemplateActivePeriods(std::int64_t AIdFT, std::vector<std::int64_t>& outList)
{
    if (!IsActivePeriods()) return false;
    const auto found = periods_.find(AIdFT);
    if (found == periods_.end()) return false;
    outList = found->second;
    return true;
}

}  // namespace ovidat::workflow
