#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Errors.h"
#include "common/XmlDocument.h"
#include "reports/ReportDocument.h"

namespace ovidat::reports {

// Name of the report schema; its file is Schemata/EReport.xsd of the application folder.
inline constexpr const char* kReportSchemaName = "EReport";
// Name of the built-in schema resource.
inline constexpr const char* kReportSchemaResource = "EReport_xsd";

// A report document that does not satisfy its schema (or a schema that cannot be used).
// The message is "Ошибка в XML представлении отчета.\r\nКод ошибки %d. Текст ошибки: %s".
class ReportValidationError : public Error {
public:
    ReportValidationError(int code, const std::string& reason);
    int code() const { return code_; }
    const std::string& reason() const { return reason_; }

private:
    int code_;
    std::string reason_;
};

// Validates against the file schemaFolder/<schemaName>.xsd (default folder: Schemata of the
// application folder). Any error, a missing or broken schema included, raises
// ReportValidationError with the validator's error code and text.
void ValidateReportXML(const common::XmlDocument& document, const std::string& schemaName);
void ValidateReportXML(const common::XmlDocument& document, const std::string& schemaName,
                       const std::string& schemaFolder);
// The same against schema text (the CLI uses the built-in resource).
void ValidateReportXMLAgainst(const common::XmlDocument& document, std::string_view schemaText);

// A report read and validated against the report schema in one pass, without a DOM of
// the whole text (ReadAndValidateReport).
struct ValidatedReport {
    // The document; its rows and cells are empty when a row could not be read.
    ReportDocument document;
    // The first complaint of the validator, as ValidateReportXMLAgainst raises it for the
    // same text (the same code, message and line), or why the schema cannot be used.
    std::optional<ReportValidationError> schemaError;
    // The ReportFormatError with which ReportDocument::parse refuses the text, if it does.
    std::exception_ptr rowError;
};

// Reads stored report text as ReportDocument::parse does while validating it against the
// schema text. Raises XmlParseError for text that is not well-formed XML (an empty text
// included), as a parse into a DOM does.
ValidatedReport ReadAndValidateReport(std::string_view bytes, std::string_view schemaText);
// The same from a stream read in small pieces; raises ReportReadError when it fails.
ValidatedReport ReadAndValidateReport(std::istream& in, std::string_view schemaText);

// The rows of ROW_REPORT and GRAPH_CELL that lack an attribute every row carries (the reader
// takes them with the field empty): one message per row, "Ошибка в XML представлении
// отчета: строка %d, элемент <row> списка <%s>: нет атрибута %s." (several names joined
// with ", " after "нет атрибутов"). A cell with an empty VALUE_GCELL counts as lacking it.
std::vector<std::string> IncompleteReportRows(const ReportDocument& document);

}  // namespace ovidat::reports
