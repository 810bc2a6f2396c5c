/*
 * Turns the deployment's hexadecimal start vector into a digest callable: it is parsed once here,
 * and each call either reports the bad setting or hashes the document's encoded bytes.
 */
#include "crypto/XmlDocumentDigest.h"

#include <sstream>

#include "crypto/CryptMain.h"
#include "crypto/DocumentHash.h"

namespace ovidat::crypto {

XmlDocumentDigest MakeXmlDocumentDigest(const std::string& startVectorHex)
{
    Stb1176Hash::Octets startVector{};
    const bool valid = Stb1176Hash::fromHex(startVectorHex, startVector);
    // Captures by value, so the callable outlives startVectorHex; a malformed vector fails only
    // when called, never at creation.
    return [valid, startVector](const common::XmlDocument& document, std::string& hash, std::string& error) {
        if (!valid) {
            error = "Параметр установки [Crypto] DocumentHashStartVector не задан или задан неверно.";
            return false;
        }
        std::istringstream bytes(TCryptMain::GetXMLDocAsStreamWithEncoding(document));
        return ComputeDocumentHash(bytes, startVector, hash, error);
    };
}

}  // namespace ovidat::crypto
