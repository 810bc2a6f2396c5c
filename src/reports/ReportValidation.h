#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/Errors.h"
#include "common/XmlDocument.h"

namespace ovidat::reports {

class ReportDocument;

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

// The rows of ROW_REPORT and GRAPH_CELL that lack an attribute every row carries (the reader
// takes them with the field empty): one message per row, "Ошибка в XML представлении
// отчета: строка %d, элемент <row> списка <%s>: нет атрибута %s." (several names joined
// with ", " after "нет атрибутов"). A cell with an empty VALUE_GCELL counts as lacking it.
std::vector<std::string> IncompleteReportRows(const ReportDocument& document);

}  // namespace ovidat::reports
