/*
 * Runs the CSV import. Import asks for a file, then convert reads the current template's text and
 * has the converter build the report document and its protocol. The protocol is shown even when
 * the build fails, but the document is returned only on success. Exceptions become a failure text
 * in the protocol window. SaveLoadProtocol writes a protocol with CR LF breaks through an atomic
 * file write.
 */
#include "workflow/CsvReportImport.h"

#include <new>

#include "Version.h"
#include "access/AccessContext.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "workflow/RepKeyAttrLogic.h"
#include "reports/csv/ARMReportConverter.h"
#include "reports/csv/ErrorClassName.h"

namespace ovidat::workflow {

namespace {

// Only the first occurrence is replaced; text without it is returned unchanged.
std::string replaceFirst(std::string text, const std::string& what, const std::string& with)
{
    const auto at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

std::string failureText(const std::exception& error)
{
    // The placeholders are filled in order: the first %s gets the error's class name and the next
    // the error message.
    std::string text = replaceFirst(kImportFailedFormat, "%s", reports::errorClassName(error));
    return replaceFirst(std::move(text), "%s", error.what());
}

// The text's lines, each ended by CR LF; a break is LF, CR LF or a lone CR.
std::string withCrLf(const std::string& text)
{
    std::string out;
    // The extra 2 leaves room for a final break; further breaks let the string grow.
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // CR LF counts as one break, so "a\rb\n" becomes "a\r\nb\r\n".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    // An empty text stays empty; otherwise the last line always ends with CR LF.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') out += "\r\n";
    return out;
}

}  // namespace

CsvReportImport::CsvReportImport(reports::ReportStore& store, ILoadProtocolWindow& window) : store_(store), window_(window) {}

std::string CsvReportImport::appVersion() const
{
    const std::string& version = store_.context().session.FVersionSoftware;
    // An empty session version falls back to kVersionSoftware.
    return (version.empty() ? std::string(kVersionSoftware) : version) + ".CSV";
}

std::optional<std::string> CsvReportImport::Import(const std::string& codeEsn, std::int64_t idP, std::int64_t idRef)
{
    platform::FileDialogRequest request;
    request.filter = kCsvFileFilter;
    request.defaultExtension = "csv";
    const auto file = store_.context().ui.chooseOpenFile(request);
    // Cancelling the dialog returns nothing and shows no protocol.
    if (!file) return std::nullopt;
    try {
        return convert(*file, codeEsn, idP, idRef);
    } catch (const std::exception& error) {
        window_.ShowLoadProtocol(failureText(error));
    } catch (...) {
        // Exceptions not derived from std::exception are reported through a generic Error.
        window_.ShowLoadProtocol(failureText(Error("неизвестная ошибка")));
    }
    return std::nullopt;
}

std::optional<std::string> CsvReportImport::convert(const std::string& file, const std::string& codeEsn,
                                                    std::int64_t idP, std::int64_t idRef)
{
    const std::string templateText = ReadTemplateText(store_.context(), store_.currentTemplateId());
    std::string report;
    std::string protocol;
    bool built = false;
    {
        reports::TARMReportConverter converter;
        built = converter.BuildReport(templateText, file, codeEsn, idRef, idP, appVersion(), report, protocol);
    }
    // The protocol is shown whether or not the build succeeded.
    window_.ShowLoadProtocol(protocol);
    if (!built) return std::nullopt;
    return report;
}

bool SaveLoadProtocol(platform::IUserInteraction& ui, const std::string& text)
{
    platform::FileDialogRequest request;
    request.filter = kProtocolFileFilter;
    request.defaultExtension = "txt";
    const auto file = ui.chooseSaveFile(request);
    if (!file) return false;
    try {
        common::writeFileAtomically(*file, withCrLf(text));
    } catch (const common::FileWriteError& error) {
        platform::showError(ui, "Не удается записать файл \"" + *file + "\": " + error.reason());
        return false;
    }
    return true;
}

}  // namespace ovidat::workflow
