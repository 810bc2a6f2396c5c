#pragma once

struct _xmlSAXHandler;

namespace ovidat::common {

// No document of this system (templates, reports, protocols, messages) needs a DTD, and
// entities declared in one can expand a small text into gigabytes. Every parser of
// outside documents, DOM and SAX alike, refuses a document whose DOCTYPE declares an
// entity: it raises ovidat::XmlParseError with this code and the message
// "Документ объявляет сущность "<name>" в DOCTYPE; документы с объявлениями сущностей не
// принимаются" (with the line).
inline constexpr long kEntityDeclarationCode = 111;  // XML_ERR_USER_STOP: the parser is stopped there

// Makes a SAX2 handler stop the parser at the first entity declaration and record the
// refusal in the thread's current XmlErrorScope, which the caller holds while parsing
// and turns into the XmlParseError.
void refuseEntityDeclarations(_xmlSAXHandler& sax);

}  // namespace ovidat::common
