/*
 * Checks the block hash against tables of digests for six inputs and four start vectors. It also
 * requires that feeding the same data in 7-octet pieces gives the same digest as hashing it whole.
 * The 1 MiB pseudo-random input is pinned by its edges and by its SHA-256, taken with OpenSSL,
 * independently of the hash under test. Further tests rebuild the generator example from chain
 * outputs and check that fromHex accepts exactly 64 hex digits. ComputeDocumentHash over a stream
 * must give the table's digest or a fixed error text.
 */
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <sstream>
#include <string>
#include <vector>

#include "crypto/DocumentHash.h"
#include "crypto/Stb1176Hash.h"

namespace ovidat::crypto {
namespace {

Stb1176Hash::Octets octets(const std::string& hex)
{
    // Parses 64 hex digits into 32 octets; a bad vector is reported as a test failure, and the
    // zeroed array is returned.
    Stb1176Hash::Octets value{};
    EXPECT_TRUE(Stb1176Hash::fromHex(hex, value)) << hex;
    return value;
}

const std::string kH0(64, '0');
const std::string kH1 = "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20";
const std::string kHA(64, 'a');
const std::string kH4E = "4e4e9c9c9c9c4e4e9c9c4e4e4e4e9c9c9c9c4e4e4e4e9c9c4e4e9c9c9c9c4e4e";

std::string input(const std::string& name)
{
    if (name == "empty") return {};
    if (name == "abc") return "abc";
    if (name == "zero32") return std::string(32, '\0');
    if (name == "kat54") return "Fifty four byte or four hundred thirty two bit message";
    std::string data;
    if (name == "seq100") {
        // Octets 0 through 99 in order.
        for (int i = 0; i < 100; ++i) data += char(i);
        return data;
    }
    // rand1m: 2^20 octets of a 32-bit linear congruential generator.
    data.resize(std::size_t(1) << 20);
    // Each step keeps the state modulo 2^32 and emits its top octet. From 0x12345678 the first
    // state is 1967335287, whose top octet 0x75 is the first byte the buffer test expects.
    std::uint32_t s = 0x12345678;
    for (char& octet : data) {
        s = s * 1664525u + 1013904223u;
        octet = char(s >> 24);
    }
    return data;
}

// One row of the table: an input name for input() and a start vector given as 64 hex digits.
struct Vector {
    const char* input;
    const std::string* startVector;
    const char* digest;
};

const std::vector<Vector> kVectors = {
    {"empty", &kH0, "dc2e8b429a158dba7523b762fcdf873f5a0920214543e48c3fba3b01683c137f"},
    {"empty", &kH1, "315fa7b652ac68560531e3270812c7dd3256ad050e36b19e35f190af7987990e"},
    {"empty", &kHA, "4bc1f5ae2e9214e442ff5301101d8be8c509e9d4ed1ca7b1b16ccb9184876fe0"},
    {"empty", &kH4E, "0475786a4c768182a675b9e483fad35fbbeeeebfb298f19c670ff0ac399f91fe"},
    {"abc", &kH0, "2886ca042d12b09323d32f75d85e34f087092f59fd5b7fb64033a729bb98d3f9"},
    {"abc", &kH1, "e3f697e8fa455f34406c06ae5c1a75a2b05b108c5aa0acaa899c1074e5e63e09"},
    {"abc", &kHA, "a8386fa67cd6a48b3c04348c75076458b4578fb49ad314890714a0f8e0664e75"},
    {"abc", &kH4E, "3031d48b41e592753ef9903d476f01213e59574e6d212fccd41a010edb816104"},
    {"zero32", &kH0, "f17aaeed4edfc8a6eeedbe2e153a864a733f2da6eb81b3790e60b771640f6115"},
    {"zero32", &kH1, "6dc7238b0bffde0ea2e3f87e6685b093a91dee4d81607e64b00419cec23181d6"},
    {"zero32", &kHA, "5a1b4df62e3b0b6794da47ff49db6bac7bcf13a4c200c8a4c13f79d142f353ad"},
    {"zero32", &kH4E, "34ff610cd6ff61a7091d3f3e13211a07f1f0e48d6d5eb03661c2a1d5f5dceb06"},
    {"seq100", &kH0, "bf457b35453fa4ebb0b57e2356ba52e60f12f467781e5e74c2c9d211cd238ab9"},
    {"seq100", &kH1, "52990e7d727b914fc11e807faa84cd87b4cdcc1f0fadf3224bcb18366b5786ab"},
    {"seq100", &kHA, "ffbc62ea439836acce9e4193ee84682708449ea3dc11c34c721df6833a72b5ea"},
    {"seq100", &kH4E, "379526ecb1a2dba5fd65722b53884ef18a856d47d3e8d07d286a5ea8edb4c874"},
    {"kat54", &kH0, "5dee9a9281126cee5f67630e251f333386ab09226cc0c536e6dd444b83bed367"},
    {"kat54", &kH1, "681bc83c3027cd830a6a405cf68f4adb38a59229b076124e5083a61a9fd4f5cf"},
    {"kat54", &kHA, "d93477720d475b546aa279898bbd31dd4bd65ec2b35dd4f8e6f5a3f83f58a2fd"},
    {"kat54", &kH4E, "e1afb73dbf143c5baa82d0870b1ac9c3cb328b082796624314089de7240de8b9"},
    {"rand1m", &kH0, "0aeb03717d2e71d998a37427bb5528332e6b6df96ebd40a23d3ebb8bdf09a817"},
    {"rand1m", &kH1, "5cce0f7370162f148a806eb2670d4b86c27f2084c888cce740d5e635946b3cc7"},
    {"rand1m", &kHA, "ed6caa21a013f80b2a46d3e19d9d8d8d534ca8c994b8ac07b970e69f8b2674e1"},
    {"rand1m", &kH4E, "ea8316d3889ca7c609e00d63900832d02a9c21d3b89bcafef218640169413308"},
};

TEST(Stb1176HashTest, MatchesEveryPublishedVectorWholeAndInSevenOctetPieces)
{
    for (const Vector& vector : kVectors) {
        const std::string data = input(vector.input);
        const Stb1176Hash::Octets start = octets(*vector.startVector);
        EXPECT_EQ(Stb1176Hash::toHex(Stb1176Hash::digest(data, start)), vector.digest)
            << vector.input << " / " << *vector.startVector;
        Stb1176Hash pieces(start);
        // substr clamps at the end, so 100 octets become 14 pieces of 7 and a last piece of 2. The
        // empty input makes no update call, and finish works on the start vector alone.
        for (std::size_t offset = 0; offset < data.size(); offset += 7)
            pieces.update(std::string_view(data).substr(offset, 7));
        EXPECT_EQ(Stb1176Hash::toHex(pieces.finish()), vector.digest) << vector.input << " in pieces";
    }
}

TEST(Stb1176HashTest, RandomInputIsTheDocumentedBuffer)
{
    const std::string data = input("rand1m");
    auto hex = [](std::string_view bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        for (unsigned char octet : bytes) text += std::string{kDigits[octet >> 4], kDigits[octet & 15]};
        return text;
    };
    // The first and last 16 octets pin the generator at both ends, and the SHA-256 digest pins
    // every octet in between.
    EXPECT_EQ(hex(std::string_view(data).substr(0, 16)), "75cd254b84e2eaf2a68120674334b26e");
    EXPECT_EQ(hex(std::string_view(data).substr(data.size() - 16)), "3d7f0ade1d784a3dcad89422e806045a");
    unsigned char sha[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), sha);
    EXPECT_EQ(hex(std::string_view(reinterpret_cast<const char*>(sha), sizeof(sha))),
              "b9a56eb486a3f0de877bfc5063efc387683db561edd38f0273fcc3078153980a");
}

// The other reading of the empty message (one zero data block, then the length block)
// is kept as documented behaviour of the alternative: it is the chain over 64 zero octets.
TEST(Stb1176HashTest, EmptyMessageUnderTheZeroBlockReadingIsTheDocumentedAlternative)
{
    const std::string zeros(64, '\0');
    EXPECT_EQ(Stb1176Hash::toHex(Stb1176Hash::chain(zeros, octets(kH0))),
              "ade42abfb6a4068d838d91c12bf142572445d6eaf5f1317fe04c710ae40f09cc");
    EXPECT_EQ(Stb1176Hash::toHex(Stb1176Hash::chain(zeros, octets(kH1))),
              "17464e984baa43ed4a02d177bf724226da14fe3b4ed8895babeeec8b5965caf1");
    EXPECT_EQ(Stb1176Hash::toHex(Stb1176Hash::chain(zeros, octets(kHA))),
              "f8d76d654d8fcd5245c88f852ec48c5b890dcb7a48225e3a6903aa1fb5650778");
    EXPECT_EQ(Stb1176Hash::toHex(Stb1176Hash::chain(zeros, octets(kH4E))),
              "cbc27d3a467ae9b435b322096f5f12b30f8e4bb9dabdef54e88233112bb15200");
    // The digest of the empty message must differ from this alternative, so digest("") does not
    // take the zero-block reading.
    EXPECT_NE(Stb1176Hash::toHex(Stb1176Hash::digest("", octets(kH0))),
              "ade42abfb6a4068d838d91c12bf142572445d6eaf5f1317fe04c710ae40f09cc");
}

// The generator example of STB 34.101.47: the chain without a length block, start
// vector hash4E, over K || s || X_i || r; s counts up, r absorbs every output.
TEST(Stb1176HashTest, ReproducesTheOfficialGeneratorExample)
{
    auto bytes = [](const std::string& hex) {
        Stb1176Hash::Octets value{};
        EXPECT_TRUE(Stb1176Hash::fromHex(hex, value));
        return value;
    };
    const auto k = bytes("E9DEE72C8F0C0FA62DDB49F46F73964706075316ED247A3739CBA38303A98BF6");
    auto s = bytes("BE32971343FC9A48A02A885F194B09A17ECDA4D01544AF8CA58450BF66D2E88A");
    Stb1176Hash::Octets r{};
    // The starting r is the bitwise complement of the starting s.
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = std::uint8_t(s[i] ^ 0xFF);
    const char* xs[3] = {"B194BAC80A08F53B366D008E584A5DE48504FA9D1BB6C7AC252E72C202FDCE0D",
                         "5BE3D61217B96181FE6786AD716B890B5CB0C0FF33C356B835C405AED8E07F99",
                         "E12BDC1AE28257EC703FCCF095EE8DF1C1AB76389FE678CAF7C6F860D5BB9C4F"};
    const char* ys[3] = {"f7619a01893ed14eca0ff5832797086cfb5b2f908cfb4b334bc201c9814d744f",
                         "3f616631b040a16e0d1ec7a7cc62000c377869ad874e473c584931439fc6d41d",
                         "4dafa37272a93832ba8d405f1dc58f70b943cac33a926789c8a3c819e6f24f98"};
    auto text = [](const Stb1176Hash::Octets& value) { return std::string(value.begin(), value.end()); };
    for (int i = 0; i < 3; ++i) {
        // Each output is the chain under start vector kH4E over the concatenation of the 32-octet
        // values K, s, X_i and r, 128 octets in all.
        const auto y = Stb1176Hash::chain(text(k) + text(s) + text(bytes(xs[i])) + text(r), octets(kH4E));
        EXPECT_EQ(Stb1176Hash::toHex(y), ys[i]) << "Y" << i + 1;
        // Increments s by one as a little-endian number. carry starts at 1 and moves on past bytes
        // that wrap, e.g. s[0] = 0xFF becomes 0x00 and adds 1 to s[1].
        for (std::size_t j = 0, carry = 1; j < s.size(); ++j) {
            carry += s[j];
            s[j] = std::uint8_t(carry);
            carry >>= 8;
        }
        // r absorbs each output by XOR before the next round, so a wrong Y_i also spoils the
        // rounds after it.
        for (std::size_t j = 0; j < r.size(); ++j) r[j] ^= y[j];
    }
}

TEST(Stb1176HashTest, StartVectorTextIsSixtyFourHexDigits)
{
    Stb1176Hash::Octets value{};
    EXPECT_TRUE(Stb1176Hash::fromHex(kH1, value));
    // The first hex pair lands in index 0 and the last in index 31.
    EXPECT_EQ(value[0], 0x01);
    EXPECT_EQ(value[31], 0x20);
    EXPECT_TRUE(Stb1176Hash::fromHex(std::string(64, 'F'), value));
    Stb1176Hash::Octets unchanged = value;
    // Lengths 62 and 66, a non-hex digit and the empty string are all refused.
    for (const std::string& bad : {std::string(62, '0'), std::string(66, '0'), std::string(63, '0') + "g", std::string()})
        EXPECT_FALSE(Stb1176Hash::fromHex(bad, value)) << bad;
    // A refused text leaves the target untouched, still all 0xFF from the last successful parse.
    EXPECT_EQ(value, unchanged);
}

TEST(DocumentHashTest, HashesTheWholeStreamOrNamesTheReadFailure)
{
    std::istringstream document(input("seq100"));
    std::string hash, error;
    ASSERT_TRUE(ComputeDocumentHash(document, octets(kH4E), hash, error)) << error;
    // The same digest as the seq100/kH4E row of the table, so the stream path agrees with hashing
    // the bytes whole.
    EXPECT_EQ(hash, "379526ecb1a2dba5fd65722b53884ef18a856d47d3e8d07d286a5ea8edb4c874");
    EXPECT_TRUE(error.empty());

    std::istringstream broken("abc");
    // badbit makes the stream fail on its first read.
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(ComputeDocumentHash(broken, octets(kH4E), hash, error));
    EXPECT_EQ(error, "Ошибка вычисления хэша массива данных.");
    // On failure the hash output is cleared as well as the error being set.
    EXPECT_TRUE(hash.empty());
}

}  // namespace
}  // namespace ovidat::crypto
