#pragma once

#include <filesystem>

#include "printing/SpreadSheetReport.h"

namespace ovidat::printing {

// Writes the workbook as an xlsx file (libxlsxwriter): texts, styles, merged ranges,
// widths, heights, and the page set-up (A4 landscape, margins, page numbers in the header
// except on the title sheet, header rows repeated, the page breaks of `breaks`). The
// file is written whole or not at all.
void writeXlsx(const TSpreadSheetReport& book, const std::filesystem::path& file);

// A private folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole content of a file.
std::string readWholeFile(const std::filesystem::path& file);

}  // namespace ovidat::printing
