/*
 * Saves a report version, its ticket or a form template as an XML file that the user picks. Each
 * export runs in one pass. It may first check an access right. It then builds a proposed name with
 * ProposedExportName and opens a save dialog through PrepareExportDialog, starting in the folder
 * that IExportFolders keeps for that kind. After the write, remember stores the chosen file's
 * folder for the next export of the same kind. Any exception inside an export goes to
 * IErrorReporter, and the export returns false. SettingsExportFolders keeps the three folders in
 * the settings file.
 */
#include "reports/ReportExport.h"

#include <cctype>
#include <filesystem>

#include "platform/IErrorReporter.h"
#include "platform/IniStorage.h"
#include "common/AtomicFile.h"
#include "common/Errors.h"

namespace ovidat::reports {
namespace {

namespace fs = std::filesystem;

// Dialog title and file name prefix for one export kind.
struct KindInfo {
    const char* title;
    const char* prefix;
};

KindInfo infoOf(ExportKind kind)
{
    // Template, and any value outside the enum, leaves the switch and gets the template texts
    // below.
    switch (kind) {
        case ExportKind::Report:
            return {"Экспорт отчета", "Отчет_ОКПО_"};
        case ExportKind::Ticket:
            return {"Экспорт квитанции", "Квитанция_ОКПО_"};
        case ExportKind::Template:
            break;
    }
    return {"Экспорт макета", "Макет_"};
}

bool forbidden(char c)
{
    // The character is compared as unsigned, so bytes of 128 and up, such as the bytes of UTF-8
    // Cyrillic letters, stay in the name; only 0-31 count as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32) return true;
    return std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos;
}

// Written whole or not at all, so a failed write leaves no half file.
void writeBytes(const std::string& file, const std::string& bytes)
{
    try {
        common::writeFileAtomically(file, bytes);
    } catch (const common::FileWriteError& error) {
        // The low-level reason is kept and the file name is added, so the message the caller shows
        // names the file that failed.
        throw FileCreateError("Не удалось записать файл \"" + file + "\": " + error.reason());
    }
}

}  // namespace

std::string CleanExportFileName(std::string_view name)
{
    std::string clean;
    clean.reserve(name.size());
    for (char c : name) {
        // Forbidden characters are dropped, not replaced: "ОКПО 1/2" becomes "ОКПО_12".
        if (forbidden(c)) continue;
        clean += c == ' ' ? '_' : c;
    }
    return clean;
}

std::string WithXmlExtension(const std::string& file)
{
    constexpr std::string_view extension = ".xml";
    // A name shorter than the extension cannot end with it and skips the check: "" becomes ".xml".
    if (file.size() >= extension.size()) {
        std::string tail = file.substr(file.size() - extension.size());
        // Only the last four bytes are lowered, with ASCII tolower, so "a.XML" is kept as it is
        // while "a.txt" becomes "a.txt.xml".
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == extension) return file;
    }
    return file + std::string(extension);
}

std::string ProposedExportName(ExportKind kind, const std::string& codeEsn, const std::string& timeStamp,
                               const std::string& templateIndex, std::int32_t templateVersion)
{
    // The template part is built for every kind; for example, index "1.1" and version 3 give
    // "1.1_версия_3", and a template export yields "Макет_1.1_версия_3".
    const std::string templatePart = templateIndex + "_версия_" + std::to_string(templateVersion);
    if (kind == ExportKind::Template) return infoOf(kind).prefix + templatePart;
    // The unit code and time stamp go in as given; characters a file name cannot hold are removed
    // later, in PrepareExportDialog.
    return infoOf(kind).prefix + codeEsn + "_от_" + timeStamp + "_макет_" + templatePart;
}

platform::FileDialogRequest PrepareExportDialog(const std::string& proposedName, const std::string& folder,
                                           const std::string& title)
{
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = "XML документ (*.xml)|*.xml";
    request.defaultExtension = "xml";
    request.initialFolder = folder;
    // Cleaning happens here, so every export dialog gets a name without forbidden characters,
    // whatever the parts of ProposedExportName held.
    request.initialFileName = CleanExportFileName(proposedName);
    return request;
}

std::string SettingsExportFolders::folder(ExportKind kind)
{
    // A storage object is made for each call; none is kept in the class.
    const platform::TIniStorage settings;
    switch (kind) {
        case ExportKind::Report:
            return settings.PathNameExportReport();
        case ExportKind::Ticket:
            return settings.PathNameExportTicket();
        case ExportKind::Template:
            break;
    }
    // Template, and any value outside the enum, reads the template folder.
    return settings.PathNameExportFormTemplate();
}

void SettingsExportFolders::setFolder(ExportKind kind, const std::string& folder)
{
    platform::TIniStorage settings;
    // A value outside the enum stores nothing.
    switch (kind) {
        case ExportKind::Report:
            settings.setPathNameExportReport(folder);
            return;
        case ExportKind::Ticket:
            settings.setPathNameExportTicket(folder);
            return;
        case ExportKind::Template:
            settings.setPathNameExportFormTemplate(folder);
            return;
    }
}

// The function objects are moved in. access may be empty; ExportToXML then checks no right.
ReportExport::ReportExport(platform::IUserInteraction& ui, platform::IErrorReporter& errors, IExportFolders& folders,
                           AccessCheck access, UnitNameLookup names, TimeStampFormat format)
    : ui_(ui),
      errors_(errors),
      folders_(folders),
      access_(std::move(access)),
      names_(std::move(names)),
      format_(std::move(format))
{
}

std::optional<std::string> ReportExport::chooseFile(ExportKind kind, const std::string& proposedName)
{
    // The dialog starts in the folder remembered for this kind and shows the kind's title. An
    // empty optional is passed on unchanged and ends the export without writing.
    auto file = ui_.chooseSaveFile(PrepareExportDialog(proposedName, folders_.folder(kind), infoOf(kind).title));
    // Whatever name the user typed, the written file ends in .xml.
    if (file) *file = WithXmlExtension(*file);
    return file;
}

void ReportExport::remember(ExportKind kind, const std::string& file)
{
    // Only the folder, taken from the full path, is stored. This runs after a successful write, so
    // a failed or cancelled export keeps the old folder.
    folders_.setFolder(kind, fs::path(file).parent_path().string());
}

bool ReportExport::ExportToXML(const ExportBlob& blob, const ExportReportSelection& report,
                               const ExportTemplateSelection& templateSelection)
{
    try {
        // With no access function set, no right is checked; a refusal returns false without an
        // error report.
        if (access_ && !access_(kAccessViewReport, blob.CODE_ESN, templateSelection.ID_FT)) return false;
        // Any column other than XML_TICKET is exported as a report.
        const ExportKind kind = blob.columnName == kTicketColumn ? ExportKind::Ticket : ExportKind::Report;
        // The unit code in the name comes from the selected report, while the right is checked
        // against the unit of the dataset that holds the column.
        const std::string name = ProposedExportName(kind, report.CODE_ESN, ExportTimeStamp(report.DATE_RPTI, format_),
                                                    templateSelection.INDEX_FT, templateSelection.FT_VERSION);
        const auto file = chooseFile(kind, name);
        if (!file) return false;
        if (kind == ExportKind::Report) {
            // A report is parsed and its unit name set before saving, so the file carries the
            // unit's current name rather than the stored one.
            common::XmlDocument document = LoadReportBlobToDOM(blob.bytes);
            SetReportNameESN(report.CODE_ESN, document, names_);
            document.saveToFile(*file);
        } else {
            // A ticket is written byte for byte, whole or not at all.
            writeBytes(*file, blob.bytes);
        }
        remember(kind, *file);
        return true;
    } catch (...) {
        // Every exception, including parse and write failures, goes to the error reporter, and the
        // export reports false.
        errors_.handleCurrent(true);
        return false;
    }
}

bool ReportExport::ExportFormTemplateToXML(const std::string& templateBytes,
                                           const ExportTemplateSelection& templateSelection)
{
    try {
        // A template name needs no unit code or time stamp, so empty strings are passed for them.
        const std::string name =
            ProposedExportName(ExportKind::Template, {}, {}, templateSelection.INDEX_FT, templateSelection.FT_VERSION);
        const auto file = chooseFile(ExportKind::Template, name);
        if (!file) return false;
        writeBytes(*file, templateBytes);
        remember(ExportKind::Template, *file);
        return true;
    } catch (...) {
        errors_.handleCurrent(true);
        return false;
    }
}

}  // namespace ovidat::reports
