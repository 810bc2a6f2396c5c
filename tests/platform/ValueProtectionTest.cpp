/*
 * Checks that ValueProtection turns a value into upper-case hexadecimal text bound to a pass
 * phrase and a machine identity. unprotect either restores the value or throws Error carrying
 * kUnprotectFailure for any text it cannot accept, including text from another machine or phrase,
 * damaged text and malformed hexadecimal.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "platform/ValueProtection.h"
#include "common/Errors.h"

namespace ovidat::platform {
namespace {

// A single shared instance is used. The round trip below also builds a second one from the same
// phrase and machine, to show that no per-instance state is needed to decode.
const ValueProtection here("Test PassPhrase text", "machine-a");

bool isUpperHex(const std::string& text)
{
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Passes only if unprotect throws an Error whose message is exactly kUnprotectFailure; a
// successful decode is recorded as a failure together with the text.
void expectUnprotectFailure(const ValueProtection& protection, const std::string& text)
{
    try {
        protection.unprotect(text);
        ADD_FAILURE() << "unprotected: " << text;
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), ValueProtection::kUnprotectFailure);
    }
}

TEST(ValueProtectionTest, ValuesRoundTripAsUpperCaseHexadecimalText)
{
    for (const std::string& value :
         std::vector<std::string>{"a", "k7q2z", "Пароль с пробелом и ё", "p@ss=word;[x]\"'", std::string(1000, 'z')}) {
        std::string text = here.protect(value);
        EXPECT_TRUE(isUpperHex(text)) << text;
        EXPECT_EQ(text.size() % 2, 0u);
        EXPECT_EQ(here.unprotect(text), value);
        // Two protections of one value differ, yet both decode, so each text carries its own
        // nonce.
        EXPECT_NE(here.protect(value), text);  // a fresh nonce each time
        EXPECT_EQ(ValueProtection("Test PassPhrase text", "machine-a").unprotect(text), value);
    }
    // Empty maps to empty in both directions.
    EXPECT_EQ(here.protect(""), "");
    EXPECT_EQ(here.unprotect(""), "");
}

TEST(ValueProtectionTest, TextFromAnotherComputerOrPhraseOrDamagedFailsClearly)
{
    const std::string text = here.protect("secret");
    expectUnprotectFailure(ValueProtection("Test PassPhrase text", "machine-b"), text);
    expectUnprotectFailure(ValueProtection("Other pass phrase", "machine-a"), text);

    std::string damaged = text;
    // Flips the last digit between A and B, so it always changes whatever it was.
    damaged[damaged.size() - 1] = damaged.back() == 'A' ? 'B' : 'A';
    std::string lowered = text;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(here.unprotect(lowered), "secret");  // hexadecimal digits in either case
    // Each bad text breaks a different rule: damaged content, odd length, one byte short, a short
    // foreign hexadecimal string, non-hexadecimal digits, plain text, and a valid text with a
    // non-hexadecimal pair appended.
    for (const std::string& bad : {damaged, text.substr(1), text.substr(0, text.size() - 2), std::string("0A1B"),
                                   std::string("XYZ0"), std::string("secret"), text + "0G"}) {
        expectUnprotectFailure(here, bad);
    }
}

TEST(ValueProtectionTest, ThisComputerHasAnIdentity)
{
    const std::string identity = ValueProtection::currentMachineIdentity();
    EXPECT_FALSE(identity.empty());
    EXPECT_EQ(identity, ValueProtection::currentMachineIdentity());
    // The identity is a single line of text and stays the same between calls.
    EXPECT_EQ(identity.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace ovidat::platform
