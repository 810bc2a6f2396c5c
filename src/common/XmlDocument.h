#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/XmlNode.h"

struct _xmlDoc;

namespace ovidat::common {

// An XML document in memory (libxml2), owned and movable.
//
// Parsing never expands external entities, never loads a DTD and never
// touches the network; a document that is not well-formed raises
// ovidat::XmlParseError with the parser's message and code. Saved text is
// UTF-8 and always starts with the declaration
// <?xml version="1.0" encoding="UTF-8"?>.
//
// One document is used by one thread at a time.
class XmlDocument {
public:
    XmlDocument() = default;
    // Takes ownership of a libxml2 document (may be nullptr).
    explicit XmlDocument(_xmlDoc* document) : document_(document) {}

    // With cdataAsText, CDATA sections become plain text (what a stylesheet wants).
    static XmlDocument parse(std::string_view text, bool cdataAsText = false);
    static XmlDocument parseFile(const std::filesystem::path& file);
    static XmlDocument createWithRoot(std::string_view rootName);

    bool isNull() const { return document_ == nullptr; }
    explicit operator bool() const { return document_ != nullptr; }

    // The document element; null when there is none.
    XmlNode root() const;
    XmlDocument clone() const;

    std::string toString(bool indent = false) const;
    // Writes the text to a temporary file beside `file` and renames it over
    // `file`, so a failed save leaves the old file as it was. Raises
    // ovidat::FileCreateError when the file cannot be written.
    void saveToFile(const std::filesystem::path& file, bool indent = false) const;

    _xmlDoc* handle() const { return document_.get(); }
    // Gives up ownership of the libxml2 document.
    _xmlDoc* release() { return document_.release(); }

private:
    struct Deleter {
        void operator()(_xmlDoc* document) const;
    };
    std::unique_ptr<_xmlDoc, Deleter> document_;
};

}  // namespace ovidat::common
