#pragma once

#include <istream>
#include <string>

#include "crypto/Stb1176Hash.h"

namespace ovidat::crypto {

// The document digest of the workstation and the receiving centre: STB 1176.1-99 over
// every byte of the stream, from the start vector both sides share (the deployment
// value [Crypto] DocumentHashStartVector). hash: lowercase hexadecimal, two digits per
// octet. A stream that cannot be read to its end gives false and the error text.
bool ComputeDocumentHash(std::istream& stream, const Stb1176Hash::Octets& startVector, std::string& hash,
                         std::string& error);

}  // namespace ovidat::crypto
