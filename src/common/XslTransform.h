#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/XmlDocument.h"

struct _xsltStylesheet;

namespace ovidat::common {

// A compiled XSLT 1.0 stylesheet (libxslt, with the EXSLT functions).
//
// Stylesheets work on the documents they are given only: neither compiling
// (xsl:import, xsl:include) nor a transformation (document(), exsl:document)
// reads or writes a file, creates a folder or reaches the network; a
// stylesheet that tries fails with an error. Errors of the stylesheet or of a transformation raise ovidat::Error
// with the processor's messages. One object is used by one thread at a time.
class XslTransform {
public:
    // Parameters are passed as XPath strings, never evaluated as expressions.
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    static XslTransform compile(std::string_view stylesheetText);

    ~XslTransform();
    XslTransform(XslTransform&&) noexcept = default;
    XslTransform& operator=(XslTransform&&) noexcept = default;

    // The result tree as a document.
    XmlDocument transform(const XmlDocument& input, const Parameters& parameters = {}) const;
    // The result serialised as the stylesheet's xsl:output asks (xml, html or text).
    std::string transformToString(const XmlDocument& input, const Parameters& parameters = {}) const;

private:
    struct Deleter {
        void operator()(_xsltStylesheet* stylesheet) const;
    };
    explicit XslTransform(_xsltStylesheet* stylesheet) : stylesheet_(stylesheet) {}

    std::unique_ptr<_xsltStylesheet, Deleter> stylesheet_;
};

}  // namespace ovidat::common
