/*
 * Implements "report check", "report normalize" and "report diff". run() first checks the argument
 * combination through usageError and returns kExitUsage on a mismatch. It then dispatches and
 * turns any thrown Error into kExitFailed. check reads and schema-validates the report in one pass
 * and gathers every finding instead of stopping at the first. normalize rebuilds the document from
 * its datasets and header, then writes it out. diff compares two documents and reports the
 * differences, named after the template when one is given.
 */
#include "cli/ReportCommand.h"

// GCC 12 sees a possible null string inside CLI11's inlined split helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/InputFile.h"
#include "cli/OutputFile.h"
#include "cli/ReportDiffOutput.h"
#include "common/Errors.h"
#include "common/Resources.h"
#include "reports/ComparisonNames.h"
#include "reports/ReportComparison.h"
#include "reports/ReportContentCheck.h"
#include "reports/ReportDatasets.h"
#include "reports/ReportDescription.h"
#include "reports/ReportRowsChecked.h"
#include "reports/ReportValidation.h"
#include "templates/TemplateReferences.h"

namespace ovidat::cli {
namespace {

using reports::ReportFormatError;

// Printed only when check recorded no finding at all.
constexpr const char* kReportPasses = "Отчет соответствует схеме и макету.";

// Messages keep their words; line breaks become the terminal's.
std::string forTerminal(std::string text)
{
    // Each CRLF becomes '\n'; the search goes on from the same position, since the erase shortens
    // the text. For example, "a\r\nb\r\n" becomes "a\nb\n".
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    return text;
}

std::int64_t integerAttribute(const common::XmlNode& node, const char* name, std::int64_t absent)
{
    const auto text = node.attribute(name);
    // An absent attribute gives the default; a present one must parse as an integer.
    if (!text) return absent;
    const auto value = reports::parseInteger(*text);
    // For example, ID_P="12" gives 12, and ID_P="x" raises a ReportFormatError naming the
    // attribute.
    if (!value) {
        throw ReportFormatError(std::string("Ошибка в XML представлении отчета: атрибут ") + name +
                                " элемента <DESCRIPTION> не является целым числом.");
    }
    return *value;
}

// The header and the writer's values as the document's description holds them.
void describe(const common::XmlNode& description, reports::ReportHeader& header, reports::ReportWriteContext& context)
{
    header.COMMENT_RPTI = description.attribute("COMMENT");
    // ID_REF is assigned only when present, so an absent one leaves the header's own default in
    // place.
    if (description.hasAttribute("ID_REF")) header.ID_REF = integerAttribute(description, "ID_REF", -1);
    header.ID_FT = integerAttribute(description, "ID_FT", -1);
    header.ID_P = integerAttribute(description, "ID_P", -1);
    header.CODE_ESN = description.attribute("CODE_ESN", "");
    context.APP_VER = description.attribute("APP_VER", "");
    context.DB_VER = integerAttribute(description, "DB_VER", 0);
    const std::int64_t templateVersion = integerAttribute(description, "FT_VER", 0);
    // FT_VER is read as 64 bits and then range-checked, so a value such as 3000000000 is rejected
    // rather than cut down to 32 bits.
    if (templateVersion < INT32_MIN || templateVersion > INT32_MAX)
        throw ReportFormatError(
            "Ошибка в XML представлении отчета: значение атрибута FT_VER вне допустимого диапазона.");
    context.FT_VER = static_cast<std::int32_t>(templateVersion);
    const std::string unitName = description.attribute("NAME_ESN", "");
    // The lambda returns the document's unit name for any code it is asked about.
    context.GetNameESNByCode = [unitName](const std::string&) { return unitName; };
}

}  // namespace

std::string ReportCommand::description() const
{
    return "Check a report document against the report schema and its template, or write it back normalised";
}

void ReportCommand::declare(CLI::App& command)
{
    command.add_option("action", action_, "check | normalize | diff")
        ->required()
        ->check(CLI::IsMember({"check", "normalize", "diff"}));
    command.add_option("documents", documents_, "diff: the older and the newer report document (XML)")
        ->check(CLI::ExistingFile);
    command.add_option("--template", templateFile_,
                       "Template document (XML); required by check and normalize, names the places in a diff")
        ->check(CLI::ExistingFile);
    command.add_option("--report", reportFile_, "check, normalize: report document (XML)")->check(CLI::ExistingFile);
    command.add_option("--output", outputFile_, "normalize: file to write (default: standard output)");
    command.add_flag("--json", json_, "diff: write the differences as JSON");
}

int ReportCommand::run(CliStreams& streams)
{
    // Argument errors are reported before any file is read.
    if (const std::string usage = usageError(); !usage.empty()) {
        streams.err << usage << '\n';
        return kExitUsage;
    }
    try {
        if (action_ == "diff") return diff(streams);
        return action_ == "check" ? check(streams) : normalize(streams);
    } catch (const Error& error) {
        streams.err << forTerminal(error.what()) << '\n';
        return kExitFailed;
    }
}

std::string ReportCommand::usageError() const
{
    if (action_ == "diff") {
        // diff takes its files only as the two positional arguments, and there --template is
        // optional.
        if (documents_.size() != 2) return "report diff takes two report documents: the older and the newer";
        return {};
    }
    // check and normalize refuse positional documents and need both --template and --report.
    if (!documents_.empty()) return "report " + action_ + " takes its documents through --template and --report";
    if (templateFile_.empty()) return "--template is required";
    if (reportFile_.empty()) return "--report is required";
    return {};
}

int ReportCommand::diff(CliStreams& streams)
{
    const reports::ReportDocument older = reports::ReportDocument::parse(ReadInputFile(documents_[0]));
    const reports::ReportDocument newer = reports::ReportDocument::parse(ReadInputFile(documents_[1]));
    std::optional<templates::TemplateDocument> templateDocument;
    if (!templateFile_.empty()) templateDocument = templates::TemplateDocument::load(templateFile_);
    // Without a template the names object gets nullptr.
    const reports::ComparisonNames names(templateDocument ? templateDocument->datasets().get() : nullptr);
    const reports::ReportComparison comparison = reports::CompareReports(older, newer);
    if (json_) {
        WriteComparisonJson(streams.out, comparison, names);
    } else {
        WriteComparisonText(streams.out, comparison, names);
    }
    // kExitFailed means the documents differ, not that something went wrong.
    return comparison.empty() ? kExitSuccess : kExitFailed;
}

int ReportCommand::check(CliStreams& streams)
{
    // The report is opened before the template loads, so a missing report is reported first.
    std::ifstream in = OpenInputFile(reportFile_);
    // What the check builds; left to the end of the process when it ends after the command.
    struct CheckData {
        templates::TemplateDocument templateDocument;
        reports::ValidatedReport read;
        reports::RowsTable rows;
    };
    auto data = std::make_unique<CheckData>();
    data->templateDocument = templates::TemplateDocument::load(templateFile_);
    const templates::TemplateDocument& templateDocument = data->templateDocument;
    // One pass reads the file into the report document and validates it against the
    // schema: neither the whole text nor a tree of it is ever held.
    reports::ValidatedReport& read = data->read;
    read = [&] {
        try {
            // The schema comes from the bundled resources. A read failure of the stream becomes
            // the same error ReadInputFile raises for an unreadable file.
            return reports::ReadAndValidateReport(in, common::Resources::find(reports::kReportSchemaResource).value());
        } catch (const reports::ReportReadError&) {
            throw UnreadableInputFile(reportFile_);
        }
    }();
    bool passes = true;
    // Each finding goes to the output stream and marks the check failed, and the check goes on.
    const auto finding = [&](const std::exception& error) {
        streams.out << forTerminal(error.what()) << '\n';
        passes = false;
    };
    // A schema violation is a finding, and the template checks still run on the document that was
    // read.
    if (read.schemaError) finding(*read.schemaError);
    try {
        templates::TemplateReferences references;
        // Template reference errors are rethrown as Error so that the catch below records them as
        // findings. ID_REF defaults to -1 when absent.
        references.LoadTemplateReferences(&templateDocument, [](const std::exception& e) { throw Error(e.what()); });
        const common::XmlNode description = reports::GetReportDescriptionNode(read.document.dom());
        references.CheckDetailingPosition(true, integerAttribute(description, "ID_REF", -1));
    } catch (const Error& error) {
        finding(error);
    }
    try {
        // A row error captured during reading is raised here, so it is recorded as a finding when
        // it is an Error, and the rest of this block is skipped.
        if (read.rowError) std::rethrow_exception(read.rowError);
        reports::ReportDocument& document = read.document;
        for (const std::string& row : reports::IncompleteReportRows(document)) finding(Error(row));
        // Content messages are printed as they are, without forTerminal.
        for (const std::string& message : reports::CheckReportContent(document, *templateDocument.datasets())) {
            streams.out << message << '\n';
            passes = false;
        }
        // The rows as the datasets would hold them; the cells are only checked, never copied.
        data->rows = reports::ReadReportRowsChecked(document, *templateDocument.datasets());
        // Reference positions are checked against the rows read just before.
        templates::CheckReportReferencePositions(true, templateDocument, reports::RowsTableSource(data->rows));
    } catch (const Error& error) {
        finding(error);
    }
    if (passes) streams.out << kReportPasses << '\n';
    // The output stream has all findings and any pass message before the data is handed over.
    leaveToProcessEnd(streams, data);
    return passes ? kExitSuccess : kExitFailed;
}

int ReportCommand::normalize(CliStreams& streams)
{
    // The whole document is parsed into the report's datasets. The header, the writer's values and
    // the users are taken from its DESCRIPTION element.
    const templates::TemplateDocument templateDocument = templates::TemplateDocument::load(templateFile_);
    reports::ReportDocument document = reports::ReportDocument::parse(ReadInputFile(reportFile_));
    reports::ReportDatasets datasets;
    datasets.LoadReportDataSetsFromXML(document, *templateDocument.datasets());
    const common::XmlNode description = reports::GetReportDescriptionNode(document.dom());
    reports::ReportHeader header;
    reports::ReportWriteContext context;
    describe(description, header, context);
    reports::TUsers users;
    users.LoadFromDescription(description);

    reports::ReportDocument normalized;
    // The document is written anew from the datasets into an empty ReportDocument.
    datasets.SaveDataSetToReportXMLDoc(normalized, header, users, context);
    const std::string text = normalized.toString();
    if (outputFile_.empty()) {
        streams.out << text;
    } else {
        // With --output the text is written atomically, so a failed write leaves the old file.
        WriteOutputFile(outputFile_, text);
    }
    return kExitSuccess;
}

}  // namespace ovidat::cli
