// The reference centre's session table.
#include "SessionTable.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace ovidat::centre {
namespace {

std::string token(int n)
{
    std::string text = std::to_string(n);
    return std::string(32 - text.size(), '0') + text;
}

TEST(SessionTableTest, OneUserHoldsABoundedNumberOfSessions)
{
    SessionTable sessions;
    const auto limit = static_cast<int>(SessionTable::kSessionsPerUser);
    sessions.open(token(0), "other");
    for (int i = 1; i <= limit; ++i) {
        sessions.open(token(i), "tester");
        // Distinct times of last use.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    EXPECT_EQ(sessions.count(), limit + 1);
    // Using the first session makes the second the least recently used one.
    EXPECT_EQ(sessions.touch(token(1), std::chrono::minutes(30)), "tester");
    sessions.open(token(limit + 1), "tester");
    EXPECT_EQ(sessions.count(), limit + 1);
    EXPECT_EQ(sessions.touch(token(2), std::chrono::minutes(30)), std::nullopt);
    EXPECT_EQ(sessions.touch(token(1), std::chrono::minutes(30)), "tester");
    EXPECT_EQ(sessions.touch(token(limit + 1), std::chrono::minutes(30)), "tester");
    // Another user's session is never taken; logging in again with a held token adds nothing.
    EXPECT_EQ(sessions.touch(token(0), std::chrono::minutes(30)), "other");
    sessions.open(token(1), "tester");
    EXPECT_EQ(sessions.count(), limit + 1);
}

}  // namespace
}  // namespace ovidat::centre
