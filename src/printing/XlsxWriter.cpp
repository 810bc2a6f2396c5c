/*
 * Renders a TSpreadSheetReport into an xlsx file through libxlsxwriter. writeXlsx builds the
 * workbook in a TemporaryFolder and adds one worksheet per Sheet. It hands each worksheet to
 * writeSheet, which sets column widths and row heights, writes merged ranges and then the
 * remaining cells, and finishes with pageSetup. One Formats object is shared by all sheets, so
 * identical cell styles reuse one libxlsxwriter format. Only after workbook_close succeeds is the
 * temporary file read back and written to the target atomically.
 */
#include "printing/XlsxWriter.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "common/AtomicFile.h"
#include "common/Errors.h"

namespace ovidat::printing {

namespace {

// Margins and the header offset are given in millimetres and converted to inches as libxlsxwriter
// expects: 12.7 mm is 0.5 in, and 6.35 mm is 0.25 in.
constexpr double kMarginInches = 12.7 / 25.4;
constexpr double kHeaderInches = 6.35 / 25.4;
constexpr uint8_t kPaperA4 = 9;

// Every libxlsxwriter error becomes a FileCreateError that carries the library's own message.
[[noreturn]] void fail(lxw_error error)
{
    throw FileCreateError(std::string("Не удалось сформировать файл xlsx: ") + lxw_strerror(error));
}

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR) fail(error);
}

// Swaps the low and high bytes of a BGR colour: 0x00112233 becomes 0x332211, with the red byte
// 0x33 moving to the top.
lxw_color_t rgbOf(std::uint32_t bgr)
{
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// One format per distinct style, made once.
class Formats {
public:
    Formats(lxw_workbook* workbook, std::string font) : workbook_(workbook), font_(std::move(font)) {}

    // Looks the style up linearly with CellStyle's operator==, so the cost grows with the number
    // of distinct styles. A new style gets a format added to the workbook, and the format is kept
    // for later calls.
    lxw_format* of(const CellStyle& style)
    {
        for (const auto& [known, format] : formats_)
            if (known == style) return format;
        lxw_format* format = workbook_add_format(workbook_);
        format_set_font_name(format, font_.c_str());
        format_set_font_size(format, style.fontSize);
        static const uint8_t horizontal[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        static const uint8_t vertical[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER, LXW_ALIGN_VERTICAL_BOTTOM};
        // hAlign and vAlign index the tables directly, so their values must stay within 0..3 and
        // 0..2.
        format_set_align(format, horizontal[static_cast<int>(style.hAlign)]);
        format_set_align(format, vertical[static_cast<int>(style.vAlign)]);
        if (style.wrap) format_set_text_wrap(format);
        if (style.text) format_set_num_format_index(format, 49);
        // A background of 0 means no fill; any other value gets a solid pattern in the converted
        // colour.
        if (style.background != 0) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, rgbOf(style.background));
        }
        // borders holds left, top, right and bottom, in that order.
        if (style.borders[0]) format_set_left(format, LXW_BORDER_THIN);
        if (style.borders[1]) format_set_top(format, LXW_BORDER_THIN);
        if (style.borders[2]) format_set_right(format, LXW_BORDER_THIN);
        if (style.borders[3]) format_set_bottom(format, LXW_BORDER_THIN);
        formats_.emplace_back(style, format);
        return format;
    }

private:
    lxw_workbook* workbook_;
    std::string font_;
    std::vector<std::pair<CellStyle, lxw_format*>> formats_;
};

void pageSetup(lxw_worksheet* worksheet, const Sheet& sheet, const std::string& font)
{
    worksheet_set_landscape(worksheet);
    worksheet_set_paper(worksheet, kPaperA4);
    worksheet_set_margins(worksheet, kMarginInches, kMarginInches, kMarginInches, kMarginInches);
    worksheet_gridlines(worksheet, LXW_HIDE_ALL_GRIDLINES);
    // Fits the print to one page wide and, with 0, as many pages tall as needed.
    worksheet_fit_to_pages(worksheet, 1, 0);
    if (sheet.pageNumbers) {
        lxw_header_footer_options options{kHeaderInches, nullptr, nullptr, nullptr};
        // &C centres the header, &"font" sets its font, and &P prints the page number.
        const std::string header = "&C&\"" + font + "\"&P";
        check(worksheet_set_header_opt(worksheet, header.c_str(), &options));
    }
    if (sheet.firstHeaderRow >= 0 && sheet.lastHeaderRow >= sheet.firstHeaderRow)
        check(worksheet_repeat_rows(worksheet, static_cast<lxw_row_t>(sheet.firstHeaderRow),
                                    static_cast<lxw_row_t>(sheet.lastHeaderRow)));
    if (!sheet.pageBreaks.empty()) {
        // libxlsxwriter reads the break list up to a 0 entry, hence the extra trailing element.
        std::vector<lxw_row_t> breaks(sheet.pageBreaks.size() + 1, 0);  // ends with 0
        std::copy(sheet.pageBreaks.begin(), sheet.pageBreaks.end(), breaks.begin());
        check(worksheet_set_h_pagebreaks(worksheet, breaks.data()));
    }
}

void writeSheet(lxw_worksheet* worksheet, const Sheet& sheet, Formats& formats, const std::string& font)
{
    for (std::size_t c = 0; c < sheet.columnWidths.size(); ++c)
        check(worksheet_set_column_pixels(worksheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                          static_cast<uint32_t>(sheet.columnWidths[c]), nullptr));
    for (std::size_t r = 0; r < sheet.rowHeights.size(); ++r) {
        // The first field marks the row hidden; the row's height is set either way.
        lxw_row_col_options hidden{1, 0, 0};
        const bool hide = r < sheet.hiddenRows.size() && sheet.hiddenRows[r];
        check(worksheet_set_row_pixels_opt(worksheet, static_cast<lxw_row_t>(r),
                                           static_cast<uint32_t>(sheet.rowHeights[r]), nullptr, hide ? &hidden : nullptr));
    }
    // Merged ranges are written first, with the text and style of their top-left cell; a range
    // without such a cell gets an empty default cell.
    for (const MergedRange& range : sheet.merges) {
        const auto found = sheet.cells.find({range.firstRow, range.firstCol});
        const SheetCell cell = found == sheet.cells.end() ? SheetCell{} : found->second;
        check(worksheet_merge_range(worksheet, static_cast<lxw_row_t>(range.firstRow),
                                    static_cast<lxw_col_t>(range.firstCol), static_cast<lxw_row_t>(range.lastRow),
                                    static_cast<lxw_col_t>(range.lastCol), cell.text.c_str(), formats.of(cell.style)));
    }
    for (const auto& [position, cell] : sheet.cells) {
        // Cells that lie inside a merged range were already written with the merge, so they are
        // skipped here.
        if (sheet.mergeAt(position.first, position.second)) continue;
        check(worksheet_write_string(worksheet, static_cast<lxw_row_t>(position.first),
                                     static_cast<lxw_col_t>(position.second), cell.text.c_str(), formats.of(cell.style)));
    }
    pageSetup(worksheet, sheet, font);
}

}  // namespace

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp replaces the XXXXXX in place, so the buffer must be writable; on success a new,
    // uniquely named folder exists.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovidat-print-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw FileCreateError(std::string("Не удалось создать временную папку: ") + std::strerror(errno));
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // Removal errors are ignored so that the destructor cannot throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readWholeFile(const std::filesystem::path& file)
{
    // The file is opened at its end (ate), so tellg gives the size; the stream is then rewound so
    // everything is read in one call.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) throw Error("Не удалось прочитать файл \"" + file.string() + "\"");
    std::string content(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    if (!in.read(content.data(), static_cast<std::streamsize>(content.size())))
        throw Error("Не удалось прочитать файл \"" + file.string() + "\"");
    return content;
}

void writeXlsx(const TSpreadSheetReport& book, const std::filesystem::path& file)
{
    TemporaryFolder folder;
    const std::filesystem::path temporary = folder.path() / "book.xlsx";
    std::string tmpdir = folder.path().string();
    // The temporary folder also serves as libxlsxwriter's scratch folder, so the scratch files go
    // away with it.
    lxw_workbook_options options{LXW_FALSE, tmpdir.data(), LXW_FALSE};
    lxw_workbook* workbook = workbook_new_opt(temporary.string().c_str(), &options);
    if (!workbook) throw FileCreateError("Не удалось сформировать файл xlsx");
    Formats formats(workbook, book.fontName);
    try {
        for (const Sheet& sheet : book.sheets) {
            lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
            if (!worksheet) throw FileCreateError("Не удалось добавить лист \"" + sheet.name + "\"");
            writeSheet(worksheet, sheet, formats, book.fontName);
        }
    } catch (...) {
        workbook_close(workbook);
        throw;
    }
    check(workbook_close(workbook));
    // Only a complete, successfully closed workbook reaches the target path.
    common::writeFileAtomically(file, readWholeFile(temporary));
}

}  // namespace ovidat::printing
