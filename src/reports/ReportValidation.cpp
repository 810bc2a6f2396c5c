/*
 * Checks report XML against an XSD schema with libxml2 and turns every failure into
 * ReportValidationError. A schema document is loaded from a file or from text through schemaFrom,
 * compiled by compile and then applied to a parsed document by validate. Each of these steps
 * collects libxml2's structured errors in its own XmlErrorScope and raises the first one.
 * ReadAndValidateReport instead compiles the schema once and hands it to readReportXml as a
 * SchemaPass, so validation happens during the single read, and a schema that cannot be used is
 * recorded rather than raised. IncompleteReportRows scans the parsed rows and cells for required
 * fields that the reader left null or empty.
 */
#include "reports/ReportValidation.h"

#include <libxml/xmlschemas.h>

#include <memory>

#include "platform/Folders.h"
#include "common/XmlErrorScope.h"
#include "reports/ReportDocument.h"

namespace ovidat::reports {
namespace {

using common::XmlErrorScope;

// These deleters let unique_ptr release each libxml2 schema object with its matching free function
// on every exit path, throws included.
struct ParserDeleter {
    void operator()(xmlSchemaParserCtxt* context) const { xmlSchemaFreeParserCtxt(context); }
};
struct SchemaDeleter {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};
struct ValidatorDeleter {
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

// Prefers the first error libxml2 reported into the scope, with its own code and description; the
// fallback code and text are used only when the failure left nothing in the scope.
[[noreturn]] void raiseFirstIssue(const XmlErrorScope& scope, int fallbackCode, const char* fallbackText)
{
    if (const common::XmlIssue* issue = scope.firstError())
        throw ReportValidationError(issue->code, common::describeIssue(*issue));
    throw ReportValidationError(fallbackCode, fallbackText);
}

std::string format(int code, const std::string& reason)
{
    // Builds the message carried by the Error base; the constructor also keeps the code and the
    // reason separately.
    return "Ошибка в XML представлении отчета.\r\nКод ошибки " + std::to_string(code) + ". Текст ошибки: " + reason;
}

using CompiledSchema = std::unique_ptr<xmlSchema, SchemaDeleter>;

CompiledSchema compile(const common::XmlDocument& schemaDocument)
{
    // The scope must exist before the parser context so that the handler installed below has
    // somewhere to record. A non-null schema that came with recorded errors is still refused.
    XmlErrorScope scope;
    std::unique_ptr<xmlSchemaParserCtxt, ParserDeleter> parser(xmlSchemaNewDocParserCtxt(schemaDocument.handle()));
    if (!parser) throw OutOfMemoryError();
    xmlSchemaSetParserStructuredErrors(parser.get(), &XmlErrorScope::structuredHandler, &scope);
    CompiledSchema schema(xmlSchemaParse(parser.get()));
    if (!schema || scope.hasErrors()) raiseFirstIssue(scope, XML_SCHEMAP_INTERNAL, "The schema cannot be compiled");
    return schema;
}

void validate(const common::XmlDocument& document, const common::XmlDocument& schemaDocument)
{
    // A null document is refused before any schema work is done.
    if (document.isNull()) throw ReportValidationError(XML_ERR_DOCUMENT_EMPTY, "Document is empty");
    // The schema is compiled anew on each call, and its errors go to the scope inside compile,
    // separate from the validation scope below.
    const CompiledSchema schema = compile(schemaDocument);
    XmlErrorScope scope;
    std::unique_ptr<xmlSchemaValidCtxt, ValidatorDeleter> validator(xmlSchemaNewValidCtxt(schema.get()));
    if (!validator) throw OutOfMemoryError();
    xmlSchemaSetValidStructuredErrors(validator.get(), &XmlErrorScope::structuredHandler, &scope);
    const int result = xmlSchemaValidateDoc(validator.get(), document.handle());
    // xmlSchemaValidateDoc returns 0 when the document is valid, a positive code when it is
    // invalid and -1 on an internal failure. That return value becomes the fallback code when no
    // error was recorded.
    if (result != 0 || scope.hasErrors()) raiseFirstIssue(scope, result, "The document is not valid");
}

// Runs a loader that yields the schema document and re-raises its XmlParseError as
// ReportValidationError, so a missing or malformed schema surfaces as the same exception type as
// an invalid report.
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
    // For example, folder "S" and name "EReport" give "S/EReport.xsd".
    const std::string file = schemaFolder + "/" + schemaName + ".xsd";
    validate(document, schemaFrom([&] { return common::XmlDocument::parseFile(file); }));
}

void ValidateReportXMLAgainst(const common::XmlDocument& document, std::string_view schemaText)
{
    validate(document, schemaFrom([&] { return common::XmlDocument::parse(schemaText); }));
}

namespace {

template <class Source>
ValidatedReport readAndValidate(Source& source, std::string_view schemaText)
{
    // Schema failures are caught and stored so that the report is still read. A null schema then
    // makes readFrom parse without a validator.
    ValidatedReport result;
    CompiledSchema schema;
    common::XmlDocument schemaDocument;
    try {
        schemaDocument = schemaFrom([&] { return common::XmlDocument::parse(schemaText); });
        schema = compile(schemaDocument);
    } catch (const ReportValidationError& error) {
        result.schemaError = error;
    }
    XmlErrorScope issues;
    SchemaPass pass;
    pass.schema = schema.get();  // none: the rows are still read as with a schema
    pass.issues = &issues;
    result.document = ReportDocument::fromParsed(readReportXml(source, &pass));
    // Empty input yields a ParsedReport with no content. It becomes an empty document here and is
    // raised as a parse error.
    if (result.document.empty()) throw XmlParseError("Document is empty", XML_ERR_DOCUMENT_EMPTY);
    result.rowError = pass.rowError;
    // Without a compiled schema, any schemaError stored above is the only validation result.
    if (!schema) return result;
    // A recorded issue wins over the validator's overall verdict. The code -1 is used only when
    // the validator judged the document invalid without reporting anything.
    if (const common::XmlIssue* issue = issues.firstError()) {
        result.schemaError = ReportValidationError(issue->code, common::describeIssue(*issue));
    } else if (pass.failed) {
        result.schemaError = ReportValidationError(-1, "The document is not valid");
    }
    return result;
}

}  // namespace

ValidatedReport ReadAndValidateReport(std::string_view bytes, std::string_view schemaText)
{
    return readAndValidate(bytes, schemaText);
}

ValidatedReport ReadAndValidateReport(std::istream& in, std::string_view schemaText)
{
    return readAndValidate(in, schemaText);
}

namespace {

std::string incompleteRow(int line, const char* list, const std::vector<const char*>& missing)
{
    std::string names;
    for (const char* name : missing) names += (names.empty() ? "" : ", ") + std::string(name);
    return "Ошибка в XML представлении отчета: строка " + std::to_string(line) + ", элемент <row> списка <" + list +
           ">: " + (missing.size() == 1 ? "нет атрибута " : "нет атрибутов ") + names + ".";
}

}  // namespace

std::vector<std::string> IncompleteReportRows(const ReportDocument& document)
{
    std::vector<std::string> out;
    // The reader stores an absent or empty integer attribute as the null marker, so isNull catches
    // both cases.
    for (const StoredRow& row : document.rows()) {
        std::vector<const char*> missing;
        if (isNull(row.ID_ROWRPT)) missing.push_back("ID_ROWRPT");
        if (isNull(row.ID_DTABLE)) missing.push_back("ID_DTABLE");
        if (isNull(row.ID_DROW)) missing.push_back("ID_DROW");
        if (isNull(row.TYPE_ROW)) missing.push_back("TYPE_ROW");
        if (!missing.empty()) out.push_back(incompleteRow(row.line, "ROW_REPORT", missing));
    }
    for (const StoredCell& cell : document.cells()) {
        std::vector<const char*> missing;
        if (isNull(cell.ID_ROWRPT)) missing.push_back("ID_ROWRPT");
        if (isNull(cell.ID_DGP)) missing.push_back("ID_DGP");
        // A cell value has no null form, so an empty text counts as missing.
        if (cell.valueLength == 0) missing.push_back("VALUE_GCELL");
        if (!missing.empty()) out.push_back(incompleteRow(cell.line, "GRAPH_CELL", missing));
    }
    return out;
}

}  // namespace ovidat::reports
