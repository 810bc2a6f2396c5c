/*
 * Streams a document through the STB 1176 digest in 64 KiB chunks and returns the digest as
 * hexadecimal text.
 */
#include "crypto/DocumentHash.h"

#include <vector>

namespace ovidat::crypto {

bool ComputeDocumentHash(std::istream& stream, const Stb1176Hash::Octets& startVector, std::string& hash,
                         std::string& error)
{
    hash.clear();
    error.clear();
    Stb1176Hash digest(startVector);
    std::vector<char> chunk(1 << 16);
    while (stream) {
        stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        digest.update(chunk.data(), static_cast<std::size_t>(stream.gcount()));
    }
    // Reading to the end sets eof on the last short read; stopping without eof, or a bad stream,
    // is reported as a failure.
    if (stream.bad() || !stream.eof()) {
        error = "Ошибка вычисления хэша массива данных.";
        return false;
    }
    hash = Stb1176Hash::toHex(digest.finish());
    return true;
}

}  // namespace ovidat::crypto
