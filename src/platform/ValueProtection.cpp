/*
 * Implements ValueProtection with libsodium. The constructor initialises the library and derives
 * the 32-byte secretbox key from the pass phrase and a machine identity. protect and unprotect
 * then seal and open values under that key, converting through the hexadecimal helpers in the
 * anonymous namespace. Because both need an instance, libsodium has always been initialised before
 * randombytes_buf or secretbox runs. The intermediate digest, the combined input and finally the
 * key are wiped after use.
 */
#include "platform/ValueProtection.h"

#include <sodium.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "common/Errors.h"
#include "common/SecretString.h"

namespace ovidat::platform {
namespace {

static_assert(crypto_secretbox_KEYBYTES == 32, "the key buffer holds a secretbox key");

// Separates this use of the computer identity from any other.
constexpr std::string_view kContext = "Ovidat settings value\n";

const unsigned char* bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// A missing or unreadable file yields an empty string, which currentMachineIdentity treats as
// absent. Only trailing spaces, carriage returns and tabs are stripped.
std::string firstLine(const char* fileName)
{
    std::ifstream in(fileName);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    return line;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Bytes of a hexadecimal text; raises the unprotect failure on anything else.
std::vector<unsigned char> fromHex(const std::string& text)
{
    // An odd length fails before any digit is read; for example, "ABC" throws at once.
    if (text.size() % 2 != 0) throw Error(ValueProtection::kUnprotectFailure);
    std::vector<unsigned char> result(text.size() / 2);
    for (std::size_t i = 0; i < result.size(); ++i) {
        int high = hexDigit(text[2 * i]);
        int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) throw Error(ValueProtection::kUnprotectFailure);
        // For example, the pair "7F" gives 7 * 16 + 15 = 127.
        result[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return result;
}

std::string toUpperHex(const std::vector<unsigned char>& data)
{
    // Each byte becomes two digits, high nibble first; for example, byte 0xA3 gives "A3".
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(data.size() * 2);
    for (unsigned char byte : data) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

void initialiseSodium()
{
    if (::sodium_init() < 0) throw Error("Не удалось инициализировать библиотеку libsodium");
}

}  // namespace

ValueProtection::ValueProtection(const std::string& passPhrase, const std::string& machineIdentity)
{
    initialiseSodium();
    unsigned char phraseKey[crypto_generichash_BYTES];
    // The unkeyed digest of the pass phrase serves as the key of the second digest, so both the
    // phrase and the machine identity must match to reproduce key_.
    crypto_generichash(phraseKey, sizeof phraseKey, bytes(passPhrase), passPhrase.size(), nullptr, 0);
    std::string input = std::string(kContext) + machineIdentity;
    crypto_generichash(key_, sizeof key_, bytes(input), input.size(), phraseKey, sizeof phraseKey);
    ::sodium_memzero(phraseKey, sizeof phraseKey);
    common::wipe(input);
}

ValueProtection::~ValueProtection()
{
    ::sodium_memzero(key_, sizeof key_);
}

std::string ValueProtection::currentMachineIdentity()
{
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string identity = firstLine(file);
        if (!identity.empty()) return identity;
    }
    char host[256] = {};
    // Passing one byte less than the zeroed buffer keeps a terminating zero even if the name is
    // truncated. An empty name falls through to the error.
    if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') return host;
    throw Error("Не удалось определить идентификатор компьютера для защиты параметров");
}

std::string ValueProtection::protect(const std::string& value) const
{
    if (value.empty()) return {};
    // The layout is nonce, then MAC, then ciphertext: 24 + 16 + n bytes. For example, a 5-byte
    // value gives 45 bytes, or 90 hex characters.
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + value.size());
    unsigned char* nonce = sealed.data();
    ::randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytes(value), value.size(), nonce, key_);
    return toUpperHex(sealed);
}

std::string ValueProtection::unprotect(const std::string& text) const
{
    if (text.empty()) return {};
    std::vector<unsigned char> sealed = fromHex(text);
    // Anything shorter than nonce plus MAC cannot be a sealed value. The check also keeps the
    // subtraction for the value length from wrapping below zero.
    if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) throw Error(kUnprotectFailure);
    const unsigned char* nonce = sealed.data();
    const unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
    std::size_t boxSize = sealed.size() - crypto_secretbox_NONCEBYTES;
    std::string value(boxSize - crypto_secretbox_MACBYTES, '\0');
    // A failed authentication, whether from another key, another computer or altered text, raises
    // the same failure as bad hexadecimal.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(value.data()), box, boxSize, nonce, key_) != 0) {
        throw Error(kUnprotectFailure);
    }
    return value;
}

}  // namespace ovidat::platform
