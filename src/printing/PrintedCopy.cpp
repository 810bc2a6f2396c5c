/*
 * Builds a printed copy of a report and exports it to files. LoadReport parses the template and
 * report XML, reads them into a TReport, turns that into view data, and fills the workbook from
 * the view data; unless hidden, it also adds a title sheet at the front and a signature sheet at
 * the end. The export methods then take one of two paths. PDF and the spreadsheet formats paginate
 * the workbook through RecalcSpreadSheet, while doc and HTML pass the view data's XML through an
 * XSL stylesheet looked up in the resources. loaded_ is set only after a load finishes, and every
 * export requires it.
 */
#include "printing/PrintedCopy.h"

#include <algorithm>
#include <cctype>

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "common/Resources.h"
#include "common/XslTransform.h"
#include "printing/MetadataInfo.h"
#include "printing/PdfWriter.h"
#include "printing/Report.h"
#include "printing/TitleSheets.h"
#include "printing/XlsxWriter.h"

namespace ovidat::printing {

namespace {

// Records the parser's reason in the settings log, then rethrows the same exception, so the caller
// still fails and the log keeps the cause.
common::XmlDocument parseLogged(std::string_view text, TdmSettings& settings)
{
    try {
        return common::XmlDocument::parse(text);
    } catch (const XmlParseError& error) {
        settings.AddLog(std::string("Проверка данных XML на соответствие схеме") + ":" + " " + error.reason());
        throw;
    }
}

std::string transformWith(const char* resource, const common::XmlDocument& document)
{
    // The stylesheet is looked up and compiled again on every call; a missing resource raises
    // Error with the resource name.
    const auto stylesheet = common::Resources::find(resource);
    if (!stylesheet) throw Error(std::string("Шаблон преобразования не найден: ") + resource);
    return common::XslTransform::compile(*stylesheet).transformToString(document);
}

// Lower-cased extension without its dot: "Report.PDF" gives "pdf". A file with no extension gives
// "", which ExportAs rejects as an unknown format.
std::string extensionOf(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

PrintedCopy::PrintedCopy(TdmSettings settings) : settings_(std::move(settings)) {}

void PrintedCopy::LoadReport(std::string_view reportXml, std::string_view templateXml, const TRespChars& chars)
{
    // An empty text returns at once, so the state and the loaded flag of any earlier load stay as
    // they were.
    if (reportXml.empty() || templateXml.empty()) return;
    // The template is parsed first, so a broken template is logged before the report is even
    // parsed.
    const common::XmlDocument templateDocument = parseLogged(templateXml, settings_);
    const common::XmlDocument reportDocument = parseLogged(reportXml, settings_);
    const TMetadataInfo info = TMetadataInfo::read(templateDocument);
    const TReportMeta meta = TReportMeta::read(reportDocument);
    const TReport report(templateDocument, reportDocument, settings_);
    view_ = TReportViewData::build(report, info, meta, settings_, chars.isBlank);
    // Reset so that sheets from an earlier load do not pile up before fill adds the new ones.
    book_ = TSpreadSheetReport();
    book_.fill(view_, settings_);
    if (!chars.hideTitleAndSign) {
        TitleFacts facts{report.periodName(meta.ID_P), {}};
        if (const TRPTReference* position = report.reference(meta.ID_REF))
            facts.detailingPosition = position->code.empty() ? position->name : position->code;
        Sheet title = titleSheet(info, meta, chars, facts);
        // Row heights are fitted before the sheets are inserted, so each sheet is sized on its
        // own.
        book_.fitRowHeights(title);
        Sheet signature = signatureSheet(meta, chars);
        book_.fitRowHeights(signature);
        book_.sheets.insert(book_.sheets.begin(), std::move(title));
        book_.sheets.push_back(std::move(signature));
    }
    // Set last, so a load that throws at any step above never marks the copy as ready to export.
    loaded_ = true;
}

PrintLayout PrintedCopy::RecalcSpreadSheet(int maxWidth) const
{
    return paginate(book_, maxWidth);
}

std::string PrintedCopy::toWordML() const
{
    return transformWith("PrintWordML_xslt", view_.toXml());
}

std::string PrintedCopy::toHtml() const
{
    return transformWith("PrintHtml_xslt", view_.toXml());
}

void PrintedCopy::ExportToFile(const std::filesystem::path& file) const
{
    ExportAs(file, extensionOf(file));
}

void PrintedCopy::ExportAs(const std::filesystem::path& file, std::string_view format) const
{
    // Every export path needs a finished load; before one, this raises Error.
    if (!loaded_) throw Error("Печатная копия отчета не сформирована");
    const std::string_view extension = format;
    if (extension == "pdf") {
        common::writeFileAtomically(file, writePdf(RecalcSpreadSheet()));
    } else if (extension == "doc") {
        common::writeFileAtomically(file, toWordML());
    } else if (extension == "html" || extension == "htm") {
        common::writeFileAtomically(file, toHtml());
    } else if (extension == "xlsx" || extension == "xls") {
        // The workbook as printed: page breaks and scaled columns of the paginated copy.
        const PrintLayout layout = RecalcSpreadSheet();
        if (extension == "xlsx") {
            writeXlsx(layout.book, file);
        } else {
            // For xls, an xlsx file is written to a temporary folder and converted from there; the
            // folder must outlive both the write and the conversion.
            TemporaryFolder folder;
            const std::filesystem::path xlsx = folder.path() / "book.xlsx";
            writeXlsx(layout.book, xlsx);
            convertToXls(xlsx, file);
        }
    } else {
        throw Error("Неизвестный формат файла печатной копии: \"" + file.filename().string() +
                    "\". Укажите файл с расширением xlsx, xls, pdf, doc или html.");
    }
}

}  // namespace ovidat::printing
