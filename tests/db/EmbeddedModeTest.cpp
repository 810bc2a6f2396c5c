#include <gtest/gtest.h>

#include "db/EmbeddedMode.h"

namespace ovidat::db {
namespace {

// (engine installed or not) x (local path or a name with a host): only a local path with
// the engine installed is embedded.
TEST(EmbeddedModeTest, OnlyALocalPathWithTheEngineIsEmbedded)
{
    const struct {
        const char* name;
        bool local;
    } names[] = {
        {"/home/user/.local/share/TAVRO/Ovidat/Ovidat.fdb", true},
        {"Ovidat.fdb", true},
        {"C:/Ovidat/Ovidat.fdb", true},
        {"server:/srv/ovidat/Ovidat.fdb", false},
        {"server/3050:/srv/ovidat/Ovidat.fdb", false},
        {"inet://server/ovidat", false},
        {"localhost:Ovidat", false},
    };
    for (const auto& n : names) {
        EXPECT_EQ(IsEmbeddedConnection(n.name, true), n.local) << n.name;
        EXPECT_FALSE(IsEmbeddedConnection(n.name, false)) << n.name;
    }
}

}  // namespace
}  // namespace ovidat::db
