/*
 * Streams XML text into a caller-owned string, keeping the names of open elements on a stack and a
 * flag for a start tag still waiting for its '>'. startElement and childText close a pending start
 * tag; endElement either self-closes it or writes the end tag from the stack, and finish unwinds
 * the stack.
 */
#include "reports/csv/XmlTextWriter.h"

#include <charconv>

#include "reports/csv/TextEncoding.h"

namespace ovidat::reports {

XmlTextWriter::XmlTextWriter(std::string& out) : out_(out)
{
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void XmlTextWriter::closeStartTag()
{
    // Attributes go in only while this flag is set, that is before any child or text of the
    // element.
    if (!startTagOpen_) return;
    out_ += '>';
    startTagOpen_ = false;
}

void XmlTextWriter::startElement(std::string_view name)
{
    closeStartTag();
    out_ += '<';
    out_ += name;
    open_.emplace_back(name);
    startTagOpen_ = true;
}

void XmlTextWriter::attribute(std::string_view name, std::string_view value)
{
    // The check runs before anything is appended, so a refused value leaves the output unchanged.
    if (!isXmlText(value))
        throw XmlTextError("Значение атрибута " + std::string(name) + " содержит символы, недопустимые в XML");
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    // Plain runs between escapes are copied in one append; e.g. a&b copies "a", writes &amp;, then
    // copies "b".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char* escaped = nullptr;
        switch (value[i]) {
            case '&': escaped = "&amp;"; break;
            case '<': escaped = "&lt;"; break;
            case '>': escaped = "&gt;"; break;
            case '"': escaped = "&quot;"; break;
            // Whitespace is written as references because XML attribute-value normalisation would
            // otherwise turn it into spaces.
            case '\t': escaped = "&#9;"; break;
            case '\n': escaped = "&#10;"; break;
            case '\r': escaped = "&#13;"; break;
            default: continue;
        }
        out_.append(value.substr(plain, i - plain));
        out_ += escaped;
        plain = i + 1;
    }
    out_.append(value.substr(plain));
    out_ += '"';
}

void XmlTextWriter::attribute(std::string_view name, std::int64_t value)
{
    // 24 characters hold any int64, the longest being 20 with its minus sign.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_.append(digits, result.ptr);
    out_ += '"';
}

void XmlTextWriter::endElement()
{
    // With nothing open the call does nothing.
    if (open_.empty()) return;
    if (startTagOpen_) {
        out_ += "/>";
        startTagOpen_ = false;
    } else {
        out_ += "</";
        out_ += open_.back();
        out_ += '>';
    }
    open_.pop_back();
}

std::string& XmlTextWriter::childText()
{
    closeStartTag();
    return out_;
}

void XmlTextWriter::finish()
{
    while (!open_.empty()) endElement();
}

}  // namespace ovidat::reports
