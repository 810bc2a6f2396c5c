#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Synthetic form templates and CSV report files of any size, for the CSV
// import benchmark and for trying the import on large data by hand.
namespace ovidat::bench {

struct CsvWorkloadParams {
    int tables = 20;           // tables of the template; every second one takes units per row
    int fixedRows = 30;        // fixed rows per table
    int freeBlocks = 2;        // free blocks per table
    int freeRows = 40;         // rows a CSV file puts into each free block
    int referenceBlocks = 3;   // reference blocks per table (the last one of the second kind)
    int referenceSize = 2000;  // positions per reference list; every tenth has two units
    int graphs = 10;           // value graphs per table (the last two under a common header)
    double fillRatio = 0.9;    // share of the cells a CSV file fills
    double errorRatio = 0.0;   // share of CSV lines that are wrong (rejected by the import)
    std::size_t maxLines = 0;  // CSV lines after the heading; 0: as many as the cells give
    unsigned seed = 1;
};

// The template document (UTF-8 text).
std::string generateTemplate(const CsvWorkloadParams& params);

// Writes a CSV report file for the template of the same parameters (UTF-8, LF line
// ends, a heading line first); returns the count of lines written, heading included.
std::size_t writeCsv(const CsvWorkloadParams& params, const std::filesystem::path& file);

}  // namespace ovidat::bench
