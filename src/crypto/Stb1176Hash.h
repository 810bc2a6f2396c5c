#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ovidat::crypto {

// The document digest of STB 1176.1-99 with L = 256 (docs/crypto.md): a chain of
// 32-octet blocks, each put through a 128-bit Feistel cipher whose four key-dependent
// S-boxes are drawn for every block from a register carried across blocks, then a
// linear layer and a feed-forward. The last block holds the message length in octets.
// An empty message hashes the length block alone.
class Stb1176Hash {
public:
    static constexpr std::size_t kBlockSize = 32;
    using Octets = std::array<std::uint8_t, 32>;

    // startVector: the initial chaining value H as 32 octets (little-endian words).
    explicit Stb1176Hash(const Octets& startVector = {});

    void update(const void* data, std::size_t size);
    void update(std::string_view data) { update(data.data(), data.size()); }
    // Pads, hashes the length block and answers the digest octets; the object is spent.
    Octets finish();

    // Digest of data in one call.
    static Octets digest(std::string_view data, const Octets& startVector = {});
    // The chaining value after the whole blocks of data, without a length block
    // (data.size() must be a multiple of 32); the building block of generators.
    static Octets chain(std::string_view data, const Octets& startVector);

    // Lowercase hexadecimal of the octets, two digits each.
    static std::string toHex(const Octets& octets);
    // 64 hexadecimal digits (either case) as octets in the given order; false otherwise.
    static bool fromHex(std::string_view text, Octets& octets);

private:
    void compress(const std::uint8_t* block);
    Octets chainOctets() const;

    std::uint32_t h_[8];
    std::uint32_t v_[16];
    std::uint8_t buffer_[kBlockSize];
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace ovidat::crypto
