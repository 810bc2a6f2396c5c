#include "reports/ReportValidation.h"

#include <libxml/xmlschemas.h>

#include <memory>

#include "platform/Folders.h"
#include "common/XmlErrorScope.h"

namespace ovidat::reports {
namespace {

using common::XmlErrorScope;

struct ParserDeleter {
    void operator()(xmlSchemaParserCtxt* context) const { xmlSchemaFreeParserCtxt(context); }
};
struct SchemaDeleter {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};
struct ValidatorDeleter {
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

[[noreturn]] void raiseFirstIssue(const XmlErrorScope& scope, int fallbackCode, const char* fallbackText)
{
    if (const common::XmlIssue* issue = scope.firstError())
        throw ReportValidationError(issue->code, common::describeIssue(*issue));
    throw ReportValidationError(fallbackCode, fallbackText);
}

std::string format(int code, const std::string& reason)
{
    return "Ошибка в XML представлении отчета.\r\nКод ошибки " + std::to_string(code) + ". Текст ошибки: " + reason;
}

void validate(const common::XmlDocument& document, const common::XmlDocument& schemaDocument)
{
    if (document.isNull()) throw ReportValidationError(XML_ERR_DOCUMENT_EMPTY, "Document is empty");
    XmlErrorScope scope;
    std::unique_ptr<xmlSchemaParserCtxt, ParserDeleter> parser(xmlSchemaNewDocParserCtxt(schemaDocument.handle()));
    if (!parser) throw OutOfMemoryError();
    xmlSchemaSetParserStructuredErrors(parser.get(), &XmlErrorScope::structuredHandler, &scope);
    std::unique_ptr<xmlSchema, SchemaDeleter> schema(xmlSchemaParse(parser.get()));
    if (!schema || scope.hasErrors()) raiseFirstIssue(scope, XML_SCHEMAP_INTERNAL, "The schema cannot be compiled");
    std::unique_ptr<xmlSchemaValidCtxt, ValidatorDeleter> validator(xmlSchemaNewValidCtxt(schema.get()));
    if (!validator) throw OutOfMemoryError();
    xmlSchemaSetValidStructuredErrors(validator.get(), &XmlErrorScope::structuredHandler, &scope);
    const int result = xmlSchemaValidateDoc(validator.get(), document.handle());
    if (result != 0 || scope.hasErrors()) raiseFirstIssue(scope, result, "The document is not valid");
}

common::XmlDocument schemaFrom(const auto& load)
{
    try {
        return load();
    } catch (const XmlParseError& e) {
        throw ReportValidationError(static_cast<int>(e.code()), e.reason());
    }
}

}  // namespace

ReportValidationError::ReportValidationError(int code, const std::string& reason)
    : Error(format(code, reason)), code_(code), reason_(reason)
{
}

void ValidateReportXML(const common::XmlDocument& document, const std::string& schemaName)
{
    ValidateReportXML(document, schemaName, platform::GetSchemaFolder());
}

void ValidateReportXML(const common::XmlDocument& document, const std::string& schemaName,
                       const std::string& schemaFolder)
{
    const std::string file = schemaFolder + "/" + schemaName + ".xsd";
    validate(document, schemaFrom([&] { return common::XmlDocument::parseFile(file); }));
}

void ValidateReportXMLAgainst(const common::XmlDocument& document, std::string_view schemaText)
{
    validate(document, schemaFrom([&] { return common::XmlDocument::parse(schemaText); }));
}

}  // namespace ovidat::reports
