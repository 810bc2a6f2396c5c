// Feeds arbitrary documents to the check of a signature element: the XML parser, the
// path, the hexadecimal text of SignData, the signed message and the signer's codes.
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/Errors.h"
#include "crypto/CryptMain.h"

namespace {

ovidat::crypto::TCryptMain& session()
{
    static ovidat::crypto::TCryptMain* value = [] {
        auto library = ovidat::crypto::CryptoLibrary::open(OVIDAT_CRYPTO_PROVIDER);
        if (!library) std::abort();
        const std::string folder = (std::filesystem::temp_directory_path() / "ovidat-fuzz-store").string();
        auto* created = new ovidat::crypto::TCryptMain(library, folder, {});
        created->Login(false, false);
        return created;
    }();
    return *value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ovidat::common::XmlDocument document;
    try {
        document = ovidat::common::XmlDocument::parse(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ovidat::Error&) {
        return 0;
    }
    std::int16_t code = 0;
    std::string codes, error;
    session().CheckXMLDocSignCorrectly(document, code, codes, "/ROOT/SignInfo", error);
    return 0;
}
