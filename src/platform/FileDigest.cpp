/*
 * Computes an MD5 digest of a file through the OpenSSL EVP interface, reading it in 64 KiB chunks
 * and returning upper-case hexadecimal, and locates the running executable through /proc/self/exe.
 * Failures to open, hash or read the file each throw Error naming the file's path.
 */
#include "platform/FileDigest.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

#include "common/Errors.h"

namespace ovidat::platform {
namespace {

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Writes two hex digits per byte, high nibble first, so a byte 0xA7 becomes "A7" and a 16-byte MD5
// yields 32 characters.
std::string upperHex(const unsigned char* bytes, unsigned int size)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace

std::string Md5FileDigest(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("Не удается открыть файл \"" + file.string() + "\"");
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        throw Error("Не удается вычислить контрольную сумму файла \"" + file.string() + "\"");
    }
    std::array<char, 64 * 1024> buffer{};
    // A short final read sets the stream to failed but still reports its byte count through
    // gcount, so the last partial chunk is hashed before the loop ends.
    while (in) {
        in.read(buffer.data(), buffer.size());
        const auto count = static_cast<std::size_t>(in.gcount());
        // The count check skips the final read that returns no bytes at all.
        if (count > 0 && EVP_DigestUpdate(context.get(), buffer.data(), count) != 1) {
            throw Error("Не удается вычислить контрольную сумму файла \"" + file.string() + "\"");
        }
    }
    // End of file also leaves the stream failed; only bad() separates a real read error from the
    // normal end.
    if (in.bad()) throw Error("Не удается прочитать файл \"" + file.string() + "\"");
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1) {
        throw Error("Не удается вычислить контрольную сумму файла \"" + file.string() + "\"");
    }
    return upperHex(digest.data(), size);
}

std::filesystem::path RunningExecutable()
{
    std::error_code error;
    // On failure the error code is set and an empty path is returned instead of throwing.
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace ovidat::platform
