#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace ovidat::common {

struct ResourceEntry {
    std::string_view name;
    std::string_view data;
};

// Files built into the program (SQL scripts, stylesheets, schemas), by name.
class Resources {
public:
    static std::span<const ResourceEntry> entries();
    static std::optional<std::string_view> find(std::string_view name);
};

}  // namespace ovidat::common
