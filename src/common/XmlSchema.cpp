/*
 * Compiles XSD text into a libxml2 schema and validates documents against it. Errors are collected
 * through an XmlErrorScope that lives for one call. The parsed XSD document is kept in source_
 * beside the compiled schema, and the destructor and move assignment free the schema before that
 * document goes. Each validation makes its own validation context from the shared compiled schema.
 */
#include "common/XmlSchema.h"

#include <libxml/xmlschemas.h>

#include <stdexcept>

#include "common/Errors.h"
#include "common/XmlErrorScope.h"

namespace ovidat::common {
namespace {

struct ParserContextDeleter {
    void operator()(xmlSchemaParserCtxt* context) const { xmlSchemaFreeParserCtxt(context); }
};

struct ValidContextDeleter {
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

}  // namespace

void XmlSchema::Deleter::operator()(_xmlSchema* schema) const
{
    xmlSchemaFree(schema);
}

XmlSchema::XmlSchema(XmlDocument source, _xmlSchema* schema) : source_(std::move(source)), schema_(schema) {}

XmlSchema::~XmlSchema()
{
    // The schema goes first: it refers to its source document.
    schema_.reset();
}

XmlSchema& XmlSchema::operator=(XmlSchema&& other) noexcept
{
    if (this != &other) {
        // The old schema is released before source_ is replaced, so it never outlives the document
        // it refers to.
        schema_.reset();
        source_ = std::move(other.source_);
        schema_ = std::move(other.schema_);
    }
    return *this;
}

XmlSchema XmlSchema::compile(std::string_view xsdText)
{
    // Text that is not XML fails here, before any schema work.
    XmlDocument source = XmlDocument::parse(xsdText);
    XmlErrorScope scope;
    std::unique_ptr<xmlSchemaParserCtxt, ParserContextDeleter> parser(xmlSchemaNewDocParserCtxt(source.handle()));
    if (!parser) throw OutOfMemoryError();
    // Errors go to the scope rather than libxml2's global handler, so their messages reach the
    // exception text.
    xmlSchemaSetParserStructuredErrors(parser.get(), &XmlErrorScope::structuredHandler, &scope);
    xmlSchema* schema = xmlSchemaParse(parser.get());
    // A schema built despite recorded errors is still rejected and freed.
    if (schema == nullptr || scope.hasErrors()) {
        xmlSchemaFree(schema);
        const std::string reason = scope.errorText();
        throw Error("XML schema cannot be compiled: " + (reason.empty() ? std::string("unknown error") : reason));
    }
    return XmlSchema(std::move(source), schema);
}

std::vector<XmlSchemaError> XmlSchema::validate(const XmlDocument& document) const
{
    if (document.isNull()) throw std::logic_error("XmlSchema::validate of an empty document");
    XmlErrorScope scope;
    std::unique_ptr<xmlSchemaValidCtxt, ValidContextDeleter> validator(xmlSchemaNewValidCtxt(schema_.get()));
    if (!validator) throw OutOfMemoryError();
    xmlSchemaSetValidStructuredErrors(validator.get(), &XmlErrorScope::structuredHandler, &scope);
    const int result = xmlSchemaValidateDoc(validator.get(), document.handle());
    std::vector<XmlSchemaError> errors;
    // Warnings are dropped; each error keeps its line.
    for (const XmlIssue& issue : scope.issues())
        if (issue.isError) errors.push_back({issue.line, issue.message});
    if (result != 0 && errors.empty())
        errors.push_back({0, result < 0 ? "The validation could not be run" : "The document is not valid"});
    return errors;
}

}  // namespace ovidat::common
