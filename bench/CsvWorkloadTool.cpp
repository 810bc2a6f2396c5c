// csv_workload: writes a synthetic template, a CSV report file for it and,
// with --report, the report document and protocol the import makes of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <filesystem>
#include <fstream>
#include <iostream>

#include "CsvWorkload.h"
#include "WriteText.h"
#include "reports/csv/ARMReportConverter.h"

// Parses the options into one CsvWorkloadParams and always writes template.xml and input.csv into
// the output folder. With --report it also runs the import. Exit codes: 0 on success or when
// --report is absent, 1 when BuildReport returns false, and 2 for any std::exception, file errors
// included; CLI11_PARSE returns its own code on bad arguments or --help.
int main(int argc, char** argv)
{
    using ovidat::bench::writeText;
    ovidat::bench::CsvWorkloadParams p;
    std::string folder = ".";
    bool report = false;
    CLI::App app{"Synthetic templates, CSV report files and reports for the CSV import", "csv_workload"};
    app.add_option("--out", folder, "Output folder (template.xml, input.csv, report.xml, protocol.txt)");
    app.add_option("--tables", p.tables, "Tables of the template")->capture_default_str();
    app.add_option("--rows", p.fixedRows, "Fixed rows per table")->capture_default_str();
    app.add_option("--free-blocks", p.freeBlocks, "Free blocks per table")->capture_default_str();
    app.add_option("--free-rows", p.freeRows, "Rows per free block in the CSV file")->capture_default_str();
    app.add_option("--reference-blocks", p.referenceBlocks, "Reference blocks per table")->capture_default_str();
    app.add_option("--reference-size", p.referenceSize, "Positions per reference list")->capture_default_str();
    app.add_option("--graphs", p.graphs, "Value graphs per table")->capture_default_str();
    app.add_option("--fill", p.fillRatio, "Share of cells filled (0..1)")->capture_default_str();
    app.add_option("--errors", p.errorRatio, "Share of wrong lines (0..1)")->capture_default_str();
    app.add_option("--lines", p.maxLines, "Most CSV lines after the heading (0: no limit)")->capture_default_str();
    app.add_option("--seed", p.seed, "Random seed")->capture_default_str();
    app.add_flag("--report", report, "Also import the file and write report.xml and protocol.txt");
    // On a parse error or --help, CLI11_PARSE returns from main before any file is touched.
    CLI11_PARSE(app, argc, argv);
    try {
        const std::filesystem::path out(folder);
        // Creates nested folders as needed and does nothing when the folder already exists.
        std::filesystem::create_directories(out);
        // The template text is kept for the import as well. generateTemplate and writeCsv get the
        // same parameters, so the CSV lines match this template.
        const std::string templateText = ovidat::bench::generateTemplate(p);
        writeText(out / "template.xml", templateText);
        const std::size_t lines = ovidat::bench::writeCsv(p, out / "input.csv");
        std::cout << "input.csv: " << lines << " lines, " << std::filesystem::file_size(out / "input.csv")
                  << " bytes\n";
        if (!report) return 0;
        std::string protocol;
        // Binary mode writes the pieces without line-end translation, and trunc drops any
        // report.xml left from an earlier run.
        std::ofstream xml(out / "report.xml", std::ios::binary | std::ios::trunc);
        ovidat::reports::TARMReportConverter converter;
        // The import gets the template text and the CSV path; the remaining arguments are passed
        // as they stand. Each piece of the report goes straight to report.xml as the converter
        // produces it, and the protocol text collects in protocol.
        const bool built = converter.BuildReport(
            templateText, out / "input.csv", "100200300400", -1, 20241, "0.1.0.0.CSV",
            [&xml](std::string_view piece) { xml.write(piece.data(), static_cast<std::streamsize>(piece.size())); },
            protocol);
        // Closing before the check flushes the buffer, so a failed final write also shows in the
        // stream state.
        xml.close();
        if (!xml) throw std::runtime_error("cannot write " + (out / "report.xml").string());
        // A failed import leaves no partial report.xml, but protocol.txt is written in either
        // case.
        if (!built) std::filesystem::remove(out / "report.xml");
        writeText(out / "protocol.txt", protocol);
        return built ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 2;
    }
}
