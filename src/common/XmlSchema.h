#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/XmlDocument.h"

struct _xmlSchema;

namespace ovidat::common {

// One finding of a schema validation.
struct XmlSchemaError {
    int line = 0;  // line in the parsed text; 0 for documents built in memory
    std::string message;
};

// A compiled XML Schema (XSD). Compiling never goes to the network. A compiled
// schema may validate documents from several threads at once; the object
// itself is moved, never copied.
class XmlSchema {
public:
    // Raises ovidat::XmlParseError for text that is not XML and
    // ovidat::Error when the text is not a usable schema.
    static XmlSchema compile(std::string_view xsdText);

    ~XmlSchema();
    XmlSchema(XmlSchema&&) noexcept = default;
    XmlSchema& operator=(XmlSchema&& other) noexcept;

    // Empty when the document is valid.
    std::vector<XmlSchemaError> validate(const XmlDocument& document) const;
    bool isValid(const XmlDocument& document) const { return validate(document).empty(); }

private:
    struct Deleter {
        void operator()(_xmlSchema* schema) const;
    };
    XmlSchema(XmlDocument source, _xmlSchema* schema);

    // The compiled schema refers to its source document, which therefore lives as long.
    XmlDocument source_;
    std::unique_ptr<_xmlSchema, Deleter> schema_;
};

}  // namespace ovidat::common
