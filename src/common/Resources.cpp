/*
 * Finds a built-in resource by exact name, scanning entries() in order so the first match wins.
 */
#include "common/Resources.h"

namespace ovidat::common {

std::optional<std::string_view> Resources::find(std::string_view name)
{
    for (const auto& entry : entries()) {
        if (entry.name == name) return entry.data;
    }
    return std::nullopt;
}

}  // namespace ovidat::common
