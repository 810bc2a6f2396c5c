/*
 * Runs the main window's template and report commands against the data module. Access is checked
 * through its access rights, documents are read through its read transaction, deletions go through
 * its report store, and exports go through a ReportExport built for each call. In the export and
 * comparison commands the reads sit in try blocks whose catch calls reportCurrentError, which
 * passes the exception to the data module's error handler with showing on. The command then
 * answers false or empty. The template and report acted on are whichever the data module's lists
 * have current at the moment of the call.
 */
#include "app/MainWindowCommands.h"

#include <tuple>

#include "access/AccessRights.h"
#include "app/DataBaseDataModule.h"
#include "app/MainWindowRules.h"
#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "reports/ReportComparison.h"
#include "reports/TemplateNames.h"
#include "templates/TemplateDocument.h"

namespace ovidat::app {

MainWindowCommands::MainWindowCommands(TDataBaseDataModule& dataModule, platform::IUserInteraction& ui,
                                       reports::IExportFolders* folders)
    : dataModule_(dataModule), ui_(ui)
{
    // Without given folders the commands create and own settings-based ones; a given pointer is
    // only borrowed, so it must outlive this object.
    if (folders == nullptr) {
        ownFolders_ = std::make_unique<reports::SettingsExportFolders>();
        folders = ownFolders_.get();
    }
    folders_ = folders;
}

MainWindowCommands::~MainWindowCommands() = default;

// Must be called from inside a catch block, since the bare throw rethrows the exception being
// handled. If the handler itself throws, for a branch that asks to raise, that error's what() text
// is shown directly.
void MainWindowCommands::reportCurrentError()
{
    std::string text;
    try {
        throw;
    } catch (const std::exception& error) {
        try {
            dataModule_.errorHandler().ExceptionHandling(error, text, true);
        } catch (const std::exception& general) {
            platform::showError(ui_, general.what());
        }
    }
}

bool MainWindowCommands::MayDeleteTemplate()
{
    const std::int64_t idFT = dataModule_.templateList().currentId();
    // With no current template (id 0 or less) the command refuses without checking rights or
    // asking.
    if (idFT <= 0) return false;
    auto& rights = dataModule_.accessRights();
    // Access is checked before the question, so a user without the right is never asked.
    if (!rights.IsAccessExist(access::kFuncDeleteTemplate, std::string(), true, -1, idFT)) return false;
    return platform::confirm(ui_, kAskDeleteTemplate);
}

bool MainWindowCommands::DeleteTemplate()
{
    // Short-circuit: the store deletes only after access and confirmation. The id is read from the
    // list again at that point.
    return MayDeleteTemplate() && dataModule_.reportStore().DeleteFTById(dataModule_.templateList().currentId());
}

reports::ExportTemplateSelection MainWindowCommands::templateSelection() const
{
    auto& templates = dataModule_.templateList();
    reports::ExportTemplateSelection selection;
    // When the current id matches no item, the selection stays default-constructed, and callers
    // test its ID_FT.
    if (const auto* item = templates.find(templates.currentId())) {
        selection.ID_FT = item->ID_FT;
        selection.INDEX_FT = item->INDEX_FT;
        selection.FT_VERSION = item->FT_VERSION;
    }
    return selection;
}

std::string MainWindowCommands::unitName(const std::string& codeEsn)
{
    db::Statement query(dataModule_.ReadTransaction(), "SELECT E.NAME FROM ESN_LIST E WHERE E.CODE_ESN = :CODE_ESN");
    query.setText("CODE_ESN", codeEsn);
    auto rows = query.open();
    // No matching row or a NULL name gives an empty string.
    return rows.next() && !rows.isNull(0U) ? rows.text(0U) : std::string();
}

reports::ReportExport MainWindowCommands::exporter()
{
    // The exporter checks rights and names units through these callbacks. They capture this, so
    // the exporter is used only within the calling command.
    auto access = [this](int function, const std::string& codeEsn, std::int64_t idFT) {
        return dataModule_.accessRights().IsAccessExist(function, codeEsn, true, -1, idFT);
    };
    return reports::ReportExport(ui_, dataModule_.errorHandler(), *folders_, access,
                                 [this](const std::string& codeEsn) { return unitName(codeEsn); });
}

bool MainWindowCommands::ExportFormTemplate()
{
    const auto selection = templateSelection();
    if (selection.ID_FT <= 0) return false;
    std::optional<std::string> bytes;
    try {
        bytes = reports::TemplateNames::ReadTemplateXml(dataModule_.ReadTransaction(), selection.ID_FT);
    } catch (...) {
        reportCurrentError();
        return false;
    }
    // A template row without a stored document is reported as information rather than as an error.
    if (!bytes) {
        platform::showInformation(ui_, "Документ макета еще не загружен.");
        return false;
    }
    return exporter().ExportFormTemplateToXML(*bytes, selection);
}

std::optional<std::string> MainWindowCommands::readVersionColumn(const reports::ReportVersionRow& version,
                                                                 reports::ExportKind kind)
{
    // The column name is one of two constants, never taken from outside.
    const char* sql = kind == reports::ExportKind::Ticket
                          ? "SELECT R.XML_TICKET FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI AND R.DATE_RPTI = :DATE_VERSION"
                          : "SELECT R.XML FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI AND R.DATE_RPTI = :DATE_VERSION";
    // A version is found by the report id and its timestamp together.
    db::Statement query(dataModule_.ReadTransaction(), sql);
    query.setInt64("ID_RPTI", version.ID_RPTI).setTimestamp("DATE_VERSION", version.DATE_RPTI);
    auto rows = query.open();
    // No row or a NULL column gives nullopt; callers turn that into a record-not-found error.
    if (!rows.next() || rows.isNull(0U)) return std::nullopt;
    return rows.blob(0U);
}

bool MainWindowCommands::ExportReportVersion(const reports::ReportVersionRow& version, reports::ExportKind kind)
{
    const reports::ReportVersionRow* current = dataModule_.reportStore().currentReport();
    // A current report in the list is required even when the given version comes from the history.
    // The bytes come from that version, while the target name uses the list's current report.
    if (current == nullptr || kind == reports::ExportKind::Template) return false;
    std::optional<std::string> bytes;
    try {
        bytes = readVersionColumn(version, kind);
        // Missing content is thrown so that it is shown through the same handler path as database
        // errors.
        if (!bytes) throw Error(access::kMsgRecordNotFound);
    } catch (...) {
        reportCurrentError();
        return false;
    }
    // The blob is labelled with its source column and carries the version's own unit code.
    const reports::ExportBlob blob{kind == reports::ExportKind::Ticket ? reports::kTicketColumn : "XML", *bytes,
                                   version.CODE_ESN};
    return exporter().ExportToXML(blob, {current->CODE_ESN, current->DATE_RPTI}, templateSelection());
}

bool MainWindowCommands::DeleteCurrentReport()
{
    const reports::ReportVersionRow* current = dataModule_.reportStore().currentReport();
    if (current == nullptr) return false;
    return dataModule_.reportStore().DeleteReport(db::DbTimestamp{}, current->ID_RPTI);
}

bool MainWindowCommands::MayShowHistory()
{
    const reports::ReportVersionRow* current = dataModule_.reportStore().currentReport();
    if (current == nullptr) return false;
    // Rights are checked for the current report's unit against the list's current template id, not
    // the report's own ID_FT.
    return dataModule_.accessRights().IsAccessExist(access::kFuncViewReport, current->CODE_ESN, true, -1,
                                                   dataModule_.templateList().currentId());
}

std::optional<std::vector<reports::ComparisonLine>> MainWindowCommands::CompareReportVersions(
    const reports::ReportVersionRow& first, const reports::ReportVersionRow& second)
{
    // The tuple compares field by field from year down to fractions. For example, 2020-05-01
    // against 2020-04-30 is decided by month 5 > 4.
    const auto stamp = [](const db::DbTimestamp& t) {
        return std::tie(t.year, t.month, t.day, t.hours, t.minutes, t.seconds, t.fractions);
    };
    // With equal timestamps, firstIsOlder is false, so the second version is taken as the older.
    const bool firstIsOlder = stamp(first.DATE_RPTI) < stamp(second.DATE_RPTI);
    const reports::ReportVersionRow& older = firstIsOlder ? first : second;
    const reports::ReportVersionRow& newer = firstIsOlder ? second : first;
    try {
        const auto olderXml = readVersionColumn(older, reports::ExportKind::Report);
        const auto newerXml = readVersionColumn(newer, reports::ExportKind::Report);
        if (!olderXml || !newerXml) throw Error(access::kMsgRecordNotFound);
        const auto comparison = reports::CompareReports(reports::ReportDocument::parse(*olderXml),
                                                        reports::ReportDocument::parse(*newerXml));
        // The template document is optional. When none is stored, the names are built with null
        // datasets and the comparison still runs.
        templates::TemplateDocument templateDocument;
        const auto templateXml = reports::TemplateNames::ReadTemplateXml(dataModule_.ReadTransaction(), newer.ID_FT);
        if (templateXml) templateDocument = templates::TemplateDocument::parse(*templateXml);
        const reports::ComparisonNames names(templateDocument.loaded() ? templateDocument.datasets().get() : nullptr);
        return reports::ComparisonLines(comparison, names);
    } catch (...) {
        // Any failure here, parsing included, is shown and gives nullopt.
        reportCurrentError();
        return std::nullopt;
    }
}

}  // namespace ovidat::app
