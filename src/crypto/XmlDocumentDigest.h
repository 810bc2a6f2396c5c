#pragma once

#include <functional>
#include <string>

#include "common/XmlDocument.h"

namespace ovidat::crypto {

// The digest of an XML document: ComputeDocumentHash over the document's bytes in its
// declared encoding (TCryptMain::GetXMLDocAsStreamWithEncoding), from the start vector
// given as 64 hexadecimal digits. An empty or malformed start vector answers false with
// a message naming the deployment value.
using XmlDocumentDigest = std::function<bool(const common::XmlDocument& document, std::string& hash, std::string& error)>;
XmlDocumentDigest MakeXmlDocumentDigest(const std::string& startVectorHex);

}  // namespace ovidat::crypto
