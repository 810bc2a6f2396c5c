#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "printing/PageLayout.h"
#include "printing/ReportViewData.h"
#include "printing/RespChars.h"
#include "printing/SpreadSheetReport.h"
#include "printing/dmSettings.h"

namespace ovidat::printing {

// The printed copy of a report (what the spreadsheet frame `TfrSpreadSheet` does, without
// drawing): builds the workbook from the template and report documents, lays it out on
// pages and exports it.
class PrintedCopy {
public:
    explicit PrintedCopy(TdmSettings settings = TdmSettings::builtIn());

    // Builds the workbook (`LoadReport`); nothing happens when a text is empty. Errors of
    // the documents' structure raise ovidat::Error; XML parse errors are logged and
    // raise too, since nothing can be read from a broken document.
    void LoadReport(std::string_view reportXml, std::string_view templateXml, const TRespChars& chars);

    bool loaded() const { return loaded_; }
    const TSpreadSheetReport& workbook() const { return book_; }
    const TReportViewData& viewData() const { return view_; }
    const TdmSettings& settings() const { return settings_; }

    // The pages as printed (`RecalcSpreadSheet`): -1 means the printable page width.
    PrintLayout RecalcSpreadSheet(int maxWidth = -1) const;

    // Exports by the file's extension (`ExportToFile`): "pdf" the printed pages, "doc"
    // WordprocessingML, "html"/"htm" the HTML view, "xlsx" the workbook, "xls" the
    // workbook converted by LibreOffice. Any other extension raises an error.
    void ExportToFile(const std::filesystem::path& file) const;
    // Exports in the named format ("pdf", "doc", "html", "xlsx", "xls") whatever the file's extension.
    void ExportAs(const std::filesystem::path& file, std::string_view format) const;

    std::string toWordML() const;
    std::string toHtml() const;

private:
    TdmSettings settings_;
    TSpreadSheetReport book_;
    TReportViewData view_;
    bool loaded_ = false;
};

// The program that converts a workbook to xls: "soffice" on the search path, or none.
std::optional<std::filesystem::path> findOfficeConverter();
// Converts an xlsx file to xls with LibreOffice into `file`; raises ovidat::Error with a
// clear message when LibreOffice is not installed or the conversion fails.
void convertToXls(const std::filesystem::path& xlsx, const std::filesystem::path& file);

}  // namespace ovidat::printing
