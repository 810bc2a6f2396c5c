#include <gtest/gtest.h>

#include <algorithm>

#include "common/SecretString.h"

namespace ovidat::common {
namespace {

// The buffer of a string after wipe(): every byte of its capacity is zero.
bool bufferIsZero(const std::string& text)
{
    const char* data = text.data();
    return std::all_of(data, data + text.capacity(), [](char c) { return c == '\0'; });
}

TEST(SecretStringTest, WipeZeroesTheWholeBuffer)
{
    for (std::size_t length : {5u, 100u}) {  // inside and outside the small-string buffer
        std::string text(length, 's');
        text.resize(2);  // shorter, the older characters still in the buffer
        const char* before = text.data();
        wipe(text);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(text.data(), before);  // the same memory, now cleared
        EXPECT_TRUE(bufferIsZero(text));
    }
}

TEST(SecretStringTest, ReleasedAndMovedFromSecretsAreEmpty)
{
    SecretString secret(std::string(40, 'p'));
    SecretString copy = secret;
    EXPECT_EQ(copy, secret);
    SecretString moved = std::move(secret);
    EXPECT_TRUE(secret.empty());  // NOLINT: moved-from state is part of the contract
    EXPECT_EQ(moved.str(), std::string(40, 'p'));
    moved = SecretString("short");
    EXPECT_EQ(moved, std::string_view("short"));
    const std::string& text = moved;
    EXPECT_EQ(text, "short");
    moved.clear();
    EXPECT_TRUE(moved.empty());
}

}  // namespace
}  // namespace ovidat::common
