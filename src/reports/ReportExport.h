#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/UserInteraction.h"
#include "db/DbTimestamp.h"
#include "reports/ExportTimeStamp.h"
#include "reports/ReportDescription.h"

namespace ovidat::platform {
class IErrorReporter;
}  // namespace ovidat::platform

namespace ovidat::reports {

// The three documents that can be saved as files.
enum class ExportKind { Report, Ticket, Template };

inline constexpr const char* kTicketColumn = "XML_TICKET";
// Access function "Просмотр и контроль отчета".
inline constexpr int kAccessViewReport = 6;

// Removes what a file name cannot hold (control characters 0-31 and " * / : < > ? \ |)
// and turns every blank into "_".
std::string CleanExportFileName(std::string_view name);

// The proposed file name before clean-up: "Отчет_ОКПО_"/"Квитанция_ОКПО_" + unit code + "_от_" +
// time stamp + "_макет_" + template index + "_версия_" + version, or "Макет_" + index +
// "_версия_" + version.
std::string ProposedExportName(ExportKind kind, const std::string& codeEsn, const std::string& timeStamp,
                               const std::string& templateIndex, std::int32_t templateVersion);

// The chosen file name with ".xml" at its end (added unless it ends so, in any case): a
// proposed name with a dot of its own ("1.1-т") still becomes an XML file.
std::string WithXmlExtension(const std::string& file);

// The save dialog shared by the exports: XML filter, default extension "xml", the cleaned
// proposed name, the folder and the title.
platform::FileDialogRequest PrepareExportDialog(const std::string& proposedName, const std::string& folder,
                                           const std::string& title);

// The report selected in the main report list.
struct ExportReportSelection {
    std::string CODE_ESN;
    db::DbTimestamp DATE_RPTI;
};

// The template selected in the template list.
struct ExportTemplateSelection {
    std::int64_t ID_FT = -1;
    std::string INDEX_FT;
    std::int32_t FT_VERSION = 0;
};

// A stored document column of the report list or the history: XML or XML_TICKET.
struct ExportBlob {
    std::string columnName;
    std::string bytes;
    std::string CODE_ESN;  // of the dataset that holds the column
};

// The remembered export folders (settings PathNameExportReport, ...Ticket, ...FormTemplate).
class IExportFolders {
public:
    virtual ~IExportFolders() = default;
    virtual std::string folder(ExportKind kind) = 0;
    virtual void setFolder(ExportKind kind, const std::string& folder) = 0;
};

// The folders as the settings file keeps them (one TIniStorage per access).
class SettingsExportFolders : public IExportFolders {
public:
    std::string folder(ExportKind kind) override;
    void setFolder(ExportKind kind, const std::string& folder) override;
};

// Saving a report version, its ticket or a template as an XML file.
class ReportExport {
public:
    // Asks for an access function on a unit and template; shows the refusal itself.
    using AccessCheck = std::function<bool(int accessFunction, const std::string& codeEsn, std::int64_t idFt)>;

    ReportExport(platform::IUserInteraction& ui, platform::IErrorReporter& errors, IExportFolders& folders, AccessCheck access,
                 UnitNameLookup names, TimeStampFormat format = TimeStampFormat::fromUserLocale());

    // The report (column XML) or its ticket (column XML_TICKET): checks the right to view the
    // report, proposes the name, and writes the chosen file (a report with NAME_ESN set to the
    // unit's current name, a ticket unchanged). True when a file was written.
    bool ExportToXML(const ExportBlob& blob, const ExportReportSelection& report,
                     const ExportTemplateSelection& templateSelection);
    // The template's stored document, unchanged; no right is checked.
    bool ExportFormTemplateToXML(const std::string& templateBytes, const ExportTemplateSelection& templateSelection);

private:
    std::optional<std::string> chooseFile(ExportKind kind, const std::string& proposedName);
    void remember(ExportKind kind, const std::string& file);

    platform::IUserInteraction& ui_;
    platform::IErrorReporter& errors_;
    IExportFolders& folders_;
    AccessCheck access_;
    UnitNameLookup names_;
    TimeStampFormat format_;
};

}  // namespace ovidat::reports
