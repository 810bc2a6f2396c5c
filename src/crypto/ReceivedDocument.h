#pragma once

#include <cstdint>
#include <string>

#include "crypto/CryptMain.h"

namespace ovidat::crypto {

// A document as the receiving centre gets it: enveloped for the centre, signed inside.
struct ReceivedDocument {
    bool accepted = false;
    std::string reason;         // why it is rejected (for the rejecting ticket)
    std::string document;       // the decrypted, signed document bytes
    std::string codes;          // the signer's registration codes (";"-separated)
    std::int16_t errorCode = 0; // the check's code when the signature fails
};

// The centre's side of a submitted document: opens it with the centre's personal key
// (a session logged in with it) and checks the signature under signInfoPath.
ReceivedDocument OpenReceivedDocument(TCryptMain& centre, const std::string& enveloped,
                                      const std::string& signInfoPath);

// Signs a ticket (or any document the centre issues, such as the update description):
// appends SignInfo to its document element and answers the signed bytes.
bool SignIssuedDocument(TCryptMain& centre, common::XmlDocument& document, std::string& bytes, std::string& error);

}  // namespace ovidat::crypto
