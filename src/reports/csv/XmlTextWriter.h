#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/Errors.h"

namespace ovidat::reports {

// Text that XML cannot carry (control characters other than tab and line breaks).
class XmlTextError : public Error {
public:
    using Error::Error;
};

// Writes an XML document straight into a text, element by element, without a
// document tree in memory: large generated documents cost little more than
// their text. The text starts with the declaration version "1.0", encoding
// "UTF-8". Attribute values are escaped; tab and line breaks are kept as
// character references. Element and attribute names are the caller's
// constants and are written as given.
class XmlTextWriter {
public:
    explicit XmlTextWriter(std::string& out);

    void startElement(std::string_view name);
    // Attributes belong to the element started last, before any child of it.
    // Raises XmlTextError for text that XML cannot carry.
    void attribute(std::string_view name, std::string_view value);
    void attribute(std::string_view name, std::int64_t value);
    // Ends the element started last: "/>" when it has no children.
    void endElement();
    // Ends every element still open.
    void finish();
    // Closes the start tag of the element started last and gives the text, for the
    // caller to append whole child elements of its own that need no escaping.
    std::string& childText();

private:
    void closeStartTag();

    std::string& out_;
    std::vector<std::string> open_;
    bool startTagOpen_ = false;
};

}  // namespace ovidat::reports
