#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/XmlDocument.h"
#include "templates/TemplateDocument.h"

namespace ovidat::reports {

// The document digest of the crypto session: the national-standard digest of a
// document's bytes as lowercase hexadecimal. Answers false with an error text when
// the digest cannot be computed.
using DocumentDigest = std::function<bool(const common::XmlDocument& document, std::string& hash, std::string& error)>;

// Digest of the template document after its top-level HASH_DOC element is removed (the
// removal stays in the loaded document). A failing digest raises its error text.
std::string GetTemplateHash(const templates::TemplateDocument& templateDocument, const DocumentDigest& digest);

// The template version (VER_NUMBER); 0 without a loaded template document.
std::int32_t GetTemplateVersion(const templates::TemplateDocument* templateDocument);

}  // namespace ovidat::reports
