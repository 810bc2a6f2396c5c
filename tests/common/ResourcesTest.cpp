/*
 * Checks the Resources registry: looking up an unknown name gives an empty optional, and no two
 * entries share a name.
 */
#include <gtest/gtest.h>

#include "common/Resources.h"

namespace ovidat::common {
namespace {

TEST(ResourcesTest, UnknownNameIsAbsent)
{
    EXPECT_FALSE(Resources::find("NoSuchResource").has_value());
}

TEST(ResourcesTest, NamesAreUnique)
{
    const auto entries = Resources::entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Compares each pair once, so any duplicate name is reported.
        for (std::size_t j = i + 1; j < entries.size(); ++j) EXPECT_NE(entries[i].name, entries[j].name);
    }
}

}  // namespace
}  // namespace ovidat::common
