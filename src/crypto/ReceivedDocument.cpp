/*
 * Implements the receiving centre's two document steps. A submitted document is decrypted, parsed
 * and checked in that order, stopping at the first failure with a prefixed reason; documents the
 * centre issues are signed.
 */
#include "crypto/ReceivedDocument.h"

#include "common/Errors.h"

namespace ovidat::crypto {

ReceivedDocument OpenReceivedDocument(TCryptMain& centre, const std::string& enveloped,
                                      const std::string& signInfoPath)
{
    ReceivedDocument result;
    std::string bytes = enveloped, error;
    if (!centre.DecryptText(bytes, error)) {
        result.reason = "Документ не удалось расшифровать: " + error;
        return result;
    }
    // Stored before parsing, so a rejected result still carries the decrypted bytes.
    result.document = bytes;
    common::XmlDocument document;
    try {
        document = common::XmlDocument::parse(bytes);
    } catch (const Error& parseError) {
        result.reason = std::string("Документ не является XML-документом: ") + parseError.what();
        return result;
    }
    // The check writes its code and the signer's codes straight into the result.
    if (!centre.CheckXMLDocSignCorrectly(document, result.errorCode, result.codes, signInfoPath, error)) {
        result.reason = "Подпись документа не прошла проверку: " + error;
        return result;
    }
    result.accepted = true;
    return result;
}

bool SignIssuedDocument(TCryptMain& centre, common::XmlDocument& document, std::string& bytes, std::string& error)
{
    return centre.SignXMLDoc(document, "SignInfo", bytes, error);
}

}  // namespace ovidat::crypto
