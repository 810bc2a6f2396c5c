/*
 * Refuses XML documents that declare entities: refuseEntityDeclarations swaps a SAX handler's
 * entity-declaration callback for one that records the refusal in the thread's current
 * XmlErrorScope and stops the parser.
 */
#include "common/XmlEntities.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <string>

#include "common/XmlErrorScope.h"

namespace ovidat::common {
namespace {

static_assert(kEntityDeclarationCode == XML_ERR_USER_STOP);

// Replacing the default callback means the entity is never registered; with no current scope the
// parser is still stopped but nothing is recorded.
void stopAtEntityDeclaration(void* context, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxt*>(context);
    if (XmlErrorScope* scope = XmlErrorScope::current()) {
        XmlIssue issue;
        issue.code = static_cast<int>(kEntityDeclarationCode);
        issue.line = parser != nullptr ? xmlSAX2GetLineNumber(parser) : 0;
        issue.message = "Документ объявляет сущность \"" +
                        std::string(name != nullptr ? reinterpret_cast<const char*>(name) : "") +
                        "\" в DOCTYPE; документы с объявлениями сущностей не принимаются";
        scope->add(std::move(issue));
    }
    if (parser != nullptr) xmlStopParser(parser);
}

}  // namespace

void refuseEntityDeclarations(_xmlSAXHandler& sax)
{
    sax.entityDecl = &stopAtEntityDeclaration;
}

}  // namespace ovidat::common
