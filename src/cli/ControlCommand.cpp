#include "cli/ControlCommand.h"

// GCC 12 sees a possible null string inside CLI11's inlined split helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/Folders.h"
#include "platform/ResourceFiles.h"
#include "cli/InputFile.h"
#include "cli/OutputFile.h"
#include "controls/ControlRun.h"
#include "controls/MandatoryControl.h"
#include "controls/ProtocolHtml.h"
#include "reports/ReportDescription.h"
#include "reports/ReportDocument.h"

namespace ovidat::cli {

namespace {

// "dd.mm.yyyy hh:mm:ss" or "dd.mm.yyyy"; nothing for any other text.
std::optional<db::DbTimestamp> parseVersionDate(const std::string& text)
{
    db::DbTimestamp t;
    char tail = 0;
    const int fields = std::sscanf(text.c_str(), "%2d.%2d.%4d %2d:%2d:%2d%c", &t.day, &t.month, &t.year, &t.hours,
                                   &t.minutes, &t.seconds, &tail);
    if (fields != 3 && fields != 6) return std::nullopt;
    if (fields == 3 && text.size() != 10) return std::nullopt;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hours > 23 || t.minutes > 59 || t.seconds > 59)
        return std::nullopt;
    return t;
}

std::string checkVersionDate(const std::string& text)
{
    return parseVersionDate(text) ? std::string() : "Дата версии записывается как \"дд.мм.гггг чч:мм:сс\"";
}

// "all", or levels above 0 separated by commas.
std::string checkLevels(const std::string& text)
{
    if (text == "all") return {};
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        int level = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), level);
        if (item.empty() || error != std::errc() || end != item.data() + item.size() || level <= 0)
            return "Уровни контроля: all или номера уровней больше 0 через запятую";
    }
    return {};
}

std::optional<controls::TControlLevelList> activeLevels(const std::string& text,
                                                        std::shared_ptr<const controls::FormulaDatasets> formulas)
{
    if (text.empty()) return std::nullopt;
    controls::TControlLevelList levels;
    if (text == "all") {
        controls::TFormulaList list(false);
        list.OpenDataPacket(std::move(formulas));
        list.FillControlLevelList(levels);
        return levels;
    }
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) levels.push_back(std::stoi(item));
    return levels;
}

// The header of the version as the report document holds it.
controls::ReportVersionInfo versionInfo(const reports::ReportDocument& report, const db::DbTimestamp& date)
{
    controls::ReportVersionInfo info;
    info.DATE_RPTI = date;
    const common::XmlNode description = reports::GetReportDescriptionNode(report.dom());
    info.ID_REF = description.attributeInt("ID_REF", -1);
    if (info.ID_REF <= 0) info.ID_REF = -1;
    info.ID_P = description.attributeInt("ID_P", -1);
    info.CODE_ESN = description.attribute("CODE_ESN", "");
    return info;
}

reports::ReportDocument readReport(const std::string& file)
{
    std::ifstream in = OpenInputFile(file);
    try {
        return reports::ReportDocument::read(in);
    } catch (const reports::ReportReadError&) {
        throw UnreadableInputFile(file);
    }
}

}  // namespace

std::string ControlCommand::description() const
{
    return "Run the control of a report document and write the control protocol";
}

void ControlCommand::declare(CLI::App& command)
{
    command.add_option("--template", templateFile_, "Template document (XML)")->required()->check(CLI::ExistingFile);
    command.add_option("--report", reportFile_, "Report document (XML)")->required()->check(CLI::ExistingFile);
    command.add_option("--levels", levels_, "Active recommended levels: all, or L1,L2,... (default: none)")
        ->check(checkLevels);
    command.add_flag("--step-by-step", stepByStep_, "Record the comparison steps of every violation");
    command
        .add_option("--version-date", versionDate_, "DATE_RPTI of the version, \"dd.mm.yyyy hh:mm:ss\" (default: now)")
        ->check(checkVersionDate);
    command.add_option("--protocol", protocolFile_, "Protocol document to write (UTF-8)")->required();
    command.add_option("--html", htmlFile_, "HTML view of the protocol to write");
}

int ControlCommand::run(CliStreams& streams)
{
    // What the run builds; left to the end of the process when it ends after the command.
    struct RunData {
        templates::TemplateDocument templateDocument;
        reports::ReportDatasets datasets;
        reports::GraphCellIndex index;
        controls::ReferenceBranchCache branches;
        common::XmlDocument protocol;
    };
    auto data = std::make_unique<RunData>();
    data->templateDocument = templates::TemplateDocument::load(templateFile_);
    const templates::TemplateDocument& templateDocument = data->templateDocument;
    reports::ReportDatasets& datasets = data->datasets;
    // The text is parsed once as it is read from the file (never held whole), and the
    // document goes once its rows and cells are in the datasets: the run holds the data,
    // not copies of the document.
    controls::ReportVersionInfo info;
    {
        reports::ReportDocument report = readReport(reportFile_);
        const db::DbTimestamp date =
            versionDate_.empty() ? controls::ControlRun::localNow() : *parseVersionDate(versionDate_);
        info = versionInfo(report, date);
        datasets.LoadReportDataSetsFromXML(report, *templateDocument.datasets());
    }
    controls::AddMissingFixedRows(datasets, *templateDocument.datasets());
    // The run reads the cells through the index alone: once it is prepared, the cells'
    // records go, so that the run does not hold the values twice.
    data->index.GraphCellDictPrepare(datasets.rows(), datasets.cells(), templateDocument);
    datasets.cells() = reports::GraphCellTable();
    controls::ControlRun control(templateDocument, datasets.rows(), datasets.cells(), data->index, data->branches,
                                 info);
    common::XmlDocument& protocol = data->protocol;
    // The formulas are projected out of the template once, for the levels and the run.
    const std::shared_ptr<const controls::FormulaDatasets> formulas = controls::projectFormulas(templateDocument);
    control.setFormulas(formulas);
    const bool verdict = control.SaveProtocolToXML(protocol, activeLevels(levels_, formulas), stepByStep_);

    WriteOutputFile(protocolFile_, protocol.toString(true));
    if (!htmlFile_.empty()) {
        // As the program does at start: the built-in view is laid out as the transformation
        // folder's "Protocol.xslt" (unless a file of its size is there), and that file makes the page.
        platform::CreateXSLTFileFromResource(platform::GetApplicationFolder(), controls::kProtocolStylesheet, "Protocol");
        const std::filesystem::path stylesheet =
            std::filesystem::path(platform::GetTransformationFolder()) / controls::kProtocolStylesheetFile;
        WriteOutputFile(htmlFile_, controls::ProtocolToHtml(protocol, stylesheet));
    }
    streams.out << (verdict ? "Отчет прошел контроль" : "Отчет не прошел контроль") << '\n';
    leaveToProcessEnd(streams, data);
    return verdict ? kExitSuccess : kExitFailed;
}

}  // namespace ovidat::cli
