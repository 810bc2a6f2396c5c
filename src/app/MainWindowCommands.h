#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "reports/ComparisonNames.h"
#include "reports/ReportExport.h"
#include "reports/ReportStore.h"

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::app {

class TDataBaseDataModule;

// What the main window's template and report commands do, over the data module's template
// list (its current template) and report list (its current report). Each command catches
// its errors, shows them and answers false.
class MainWindowCommands {
public:
    // The export folders default to the settings file.
    MainWindowCommands(TDataBaseDataModule& dataModule, platform::IUserInteraction& ui,
                       reports::IExportFolders* folders = nullptr);
    ~MainWindowCommands();

    // Before the current template is deleted with its reports: access function 4 (with
    // message) and the question answered "Да".
    bool MayDeleteTemplate();
    // MayDeleteTemplate, then DeleteFTById; true when it was deleted.
    bool DeleteTemplate();
    // "Экспорт макета...": the current template's stored document.
    bool ExportFormTemplate();
    // "Экспорт отчета..." / "Экспорт квитанции...": the document (XML) or the ticket
    // (XML_TICKET) of a version of the current report, from the list or the history. The
    // name is built from the report current in the list.
    bool ExportReportVersion(const reports::ReportVersionRow& version, reports::ExportKind kind);
    // "Удалить" of the report list: all versions of the current report.
    bool DeleteCurrentReport();
    // "История": access function 6 for the current report's unit and template (with message).
    bool MayShowHistory();
    // "Сравнить" of the history: what changed from the older of two versions of a report to
    // the newer, the places named from the report's template when its document is stored.
    // Empty after an error (shown).
    std::optional<std::vector<reports::ComparisonLine>> CompareReportVersions(const reports::ReportVersionRow& first,
                                                                               const reports::ReportVersionRow& second);

private:
    reports::ExportTemplateSelection templateSelection() const;
    reports::ReportExport exporter();
    std::string unitName(const std::string& codeEsn);
    std::optional<std::string> readVersionColumn(const reports::ReportVersionRow& version, reports::ExportKind kind);
    void reportCurrentError();

    TDataBaseDataModule& dataModule_;
    platform::IUserInteraction& ui_;
    std::unique_ptr<reports::IExportFolders> ownFolders_;
    reports::IExportFolders* folders_;
};

}  // namespace ovidat::app
