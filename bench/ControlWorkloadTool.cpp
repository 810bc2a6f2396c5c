// control_workload: writes a synthetic template with many formulas (template.xml) and a
// large stored report for it (report.xml), to repeat the control and report-check
// measurements with ovidat-cli and xmllint.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <filesystem>
#include <fstream>
#include <iostream>

#include "ControlWorkload.h"
#include "WriteText.h"

int main(int argc, char** argv)
{
    using ovidat::bench::writeText;
    std::string size = "small";
    std::string folder = ".";
    CLI::App app{"Synthetic template with formulas and a large report for the control benchmarks",
                 "control_workload"};
    app.add_option("--out", folder, "Output folder (template.xml, report.xml, formulas.txt)");
    app.add_option("--size", size, "small (102,000 cells) or large (681,000 cells)")
        ->check(CLI::IsMember({"small", "large"}))
        ->capture_default_str();
    // p starts from the small preset so that --formulas binds directly to p.formulas and shows its
    // default.
    ovidat::bench::ControlWorkloadParams p = ovidat::bench::controlWorkloadSmall();
    // -1 means not given; the Range checks accept only positive values, so the > 0 tests below
    // tell the two apart.
    int rows = -1;
    int groups = -1;
    app.add_option("--rows", rows, "Fixed rows per table (overrides --size)")->check(CLI::Range(100, 99000));
    app.add_option("--groups", groups, "Reported groups of the reference block (overrides --size)")
        ->check(CLI::Range(1, 100));
    app.add_option("--formulas", p.formulas, "Formulas of the template")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    try {
        // The formula count is kept across the switch to the large preset, so --formulas applies
        // to either size; --rows and --groups then override the preset.
        const int formulas = p.formulas;
        if (size == "large") p = ovidat::bench::controlWorkloadLarge();
        p.formulas = formulas;
        if (rows > 0) p.fixedRows = rows;
        if (groups > 0) p.reportedGroups = groups;
        const std::filesystem::path out(folder);
        std::filesystem::create_directories(out);
        writeText(out / "template.xml", ovidat::bench::controlTemplateWithFormulas(p));
        writeText(out / "formulas.txt", ovidat::bench::controlFormulaSource(p));
        // The report is written last, and its size is printed from the file on disk.
        writeText(out / "report.xml", ovidat::bench::controlReportXml(p));
        std::cout << "report.xml: " << ovidat::bench::controlWorkloadCells(p) << " cells, "
                  << std::filesystem::file_size(out / "report.xml") << " bytes\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
