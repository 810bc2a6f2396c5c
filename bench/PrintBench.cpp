// The printed copy of a large report: 20 tables of 500 rows and 10 graphs.
// Measures the export to xlsx against libxlsxwriter alone writing the same cells, and the
// export to pdf (the paginated pages).
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <string>

#include "printing/PrintedCopy.h"

namespace {

// 20 tables × 500 rows × 10 graphs gives 100,000 value cells.
constexpr int kTables = 20;
constexpr int kRows = 500;
constexpr int kGraphs = 10;

// Returns ' name="value"' with a leading space so calls can be chained after "<row"; the value is
// inserted as given.
std::string attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

struct Workload {
    std::string templateXml;
    std::string reportXml;
};

// Built on the first call and returned from the static on later calls; the template and report
// strings are generated together so their ids match.
const Workload& workload()
{
    static const Workload made = [] {
        Workload w;
        std::string parts = "<PARTS><row ID_DPART=\"1\" NUMBER_DPART=\"1\" NAME_DPART=\"Раздел\"><TABLES>";
        std::string rows;
        std::string cells;
        // rowId runs on across tables, 1..10000, so report row ids are unique in the whole report.
        long rowId = 1;
        for (int t = 1; t <= kTables; ++t) {
            parts += "<row" + attribute("ID_DTABLE", std::to_string(t)) + attribute("NUMBER_DTABLE", std::to_string(t)) +
                     attribute("NAME_DTABLE", "Таблица данных " + std::to_string(t)) +
                     attribute("ORDER_DTABLE", std::to_string(t)) + " WIDTH_COL_NAME=\"200\" WIDTH_COL_CODE=\"40\">";
            parts += "<GRAPH_PROGRAPH>";
            for (int g = 1; g <= kGraphs; ++g)
                parts += "<row" + attribute("ID_DGP", std::to_string(t * 100 + g)) + attribute("NUMBER_DGP", std::to_string(g)) +
                         attribute("NAME_DGP", "Графа " + std::to_string(g)) + " WIDTH_GRAPH=\"70\" ISLEAF=\"1\" LVL=\"1\"/>";
            parts += "</GRAPH_PROGRAPH><ROW_IN_TABLE>";
            for (int r = 1; r <= kRows; ++r) {
                const std::string idDrow = std::to_string(t * 10000 + r);
                parts += "<row" + attribute("ID_DROW", idDrow) + attribute("CODE_DROW", std::to_string(r)) +
                         attribute("NUMBER_DROW", std::to_string(r)) +
                         attribute("NAME_DROW", "Показатель номер " + std::to_string(r)) + " TYPE_ROW=\"1\"/>";
                rows += "<row" + attribute("ID_ROWRPT", std::to_string(rowId)) + attribute("ID_DTABLE", std::to_string(t)) +
                        attribute("ID_DROW", idDrow) + " TYPE_ROW=\"1\"/>";
                for (int g = 1; g <= kGraphs; ++g)
                    cells += "<row" + attribute("ID_ROWRPT", std::to_string(rowId)) +
                             attribute("ID_DGP", std::to_string(t * 100 + g)) + " ID_UOM=\"-1\"" +
                             attribute("VALUE_GCELL", std::to_string(rowId * 37 + g) + ".25") + "/>";
                ++rowId;
            }
            parts += "</ROW_IN_TABLE></row>";
        }
        parts += "</TABLES></row></PARTS>";
        // Wraps the generated parts in a form description and a single period, with ID_P 1.
        w.templateXml =
            "<TEMPLATE_ROOT><TEMPLATE_GSN><DESCRIPTION ID_FT=\"1\" INDEX_FT=\"1-б\" NAME_FT=\"Большой отчет\" "
            "OKUD_FT=\"0600000\" IS_HAVE_DETAIL=\"0\" INDEX_TEMPLATE=\"1-б\" NAME_DOC=\"ОТЧЕТНОСТЬ\" IS_PRIVATE=\"1\" "
            "REPEAT_TYPE=\"месячная\"><FORM_EXTATTR><row RESPONDENTS=\"все\" DEADLINE=\"5 числа\"/></FORM_EXTATTR>"
            "</DESCRIPTION>" +
            parts +
            "<PERIOD_TYPE ID_PT=\"1\" NAME_PT=\"Месячная\"><PERIOD ID_P=\"1\" NAME_P=\"январь 2024\"/></PERIOD_TYPE>"
            "</TEMPLATE_GSN></TEMPLATE_ROOT>";
        // The report refers to ID_FT 1 and ID_P 1, both defined in the template above.
        w.reportXml = "<REPORT_ROOT><REPORT><DESCRIPTION ID_FT=\"1\" ID_P=\"1\" CODE_ESN=\"100000000001\">"
                      "<USERS NAME=\"И\" PHONE=\"1\" EMAIL=\"e\"/></DESCRIPTION><ROW_REPORT>" +
                      rows + "</ROW_REPORT><GRAPH_CELL>" + cells + "</GRAPH_CELL></REPORT></REPORT_ROOT>";
        return w;
    }();
    return made;
}

std::filesystem::path outFile(const char* name)
{
    return std::filesystem::temp_directory_path() / name;
}

// libxlsxwriter alone: the same sheets and cells (stub, codes, values) as text with one format.
void BM_XlsxLibraryAlone(benchmark::State& state)
{
    const std::string file = outFile("ovidat-bench-alone.xlsx").string();
    for (auto _ : state) {
        lxw_workbook* workbook = workbook_new(file.c_str());
        lxw_format* format = workbook_add_format(workbook);
        // Index 49 is the built-in text format, so every cell below is written as text with this
        // one format.
        format_set_num_format_index(format, 49);
        format_set_border(format, LXW_BORDER_THIN);
        format_set_text_wrap(format);
        long rowId = 1;
        for (int t = 1; t <= kTables; ++t) {
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, ("Таблица " + std::to_string(t)).c_str());
            // Row 0 stays empty. Column 1 holds the stub, column 2 the code and columns 3..12 the
            // values. rowId advances exactly as in workload(), so the values are the same as in
            // the report.
            for (int r = 1; r <= kRows; ++r, ++rowId) {
                worksheet_write_string(sheet, r, 1, ("Показатель номер " + std::to_string(r)).c_str(), format);
                worksheet_write_string(sheet, r, 2, std::to_string(r).c_str(), format);
                for (int g = 1; g <= kGraphs; ++g)
                    worksheet_write_string(sheet, r, 2 + g, (std::to_string(rowId * 37 + g) + ".25").c_str(), format);
            }
        }
        // workbook_close writes the file and frees the workbook, so the timing includes writing to
        // disk.
        workbook_close(workbook);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_XlsxLibraryAlone)->Unit(benchmark::kMillisecond);

const ovidat::printing::PrintedCopy& loadedCopy()
{
    // Built on the first call and reused, so the export benchmarks time only ExportToFile from
    // their second iteration on.
    static const ovidat::printing::PrintedCopy copy = [] {
        ovidat::printing::PrintedCopy made;
        made.LoadReport(workload().reportXml, workload().templateXml, ovidat::printing::TRespChars::forReport());
        return made;
    }();
    return copy;
}

// Building the printed copy from the two documents (parsing them included).
void BM_PrintedCopyBuild(benchmark::State& state)
{
    for (auto _ : state) {
        ovidat::printing::PrintedCopy copy;
        copy.LoadReport(workload().reportXml, workload().templateXml, ovidat::printing::TRespChars::forReport());
        // Using the sheet count keeps the compiler from discarding the loaded copy.
        benchmark::DoNotOptimize(copy.workbook().sheets.size());
    }
}
BENCHMARK(BM_PrintedCopyBuild)->Unit(benchmark::kMillisecond);

// "Экспорт" of the built copy into an xlsx file (pages laid out, then written).
void BM_PrintedCopyXlsx(benchmark::State& state)
{
    const auto file = outFile("ovidat-bench-copy.xlsx");
    // This call is the same as in the pdf benchmark; only the extension of the path differs.
    for (auto _ : state) loadedCopy().ExportToFile(file);
    std::filesystem::remove(file);
}
BENCHMARK(BM_PrintedCopyXlsx)->Unit(benchmark::kMillisecond);

// "Экспорт" of the built copy into a pdf file: the paginated pages.
void BM_PrintedCopyPdf(benchmark::State& state)
{
    const auto file = outFile("ovidat-bench-copy.pdf");
    for (auto _ : state) loadedCopy().ExportToFile(file);
    std::filesystem::remove(file);
}
BENCHMARK(BM_PrintedCopyPdf)->Unit(benchmark::kMillisecond);

}  // namespace
