#pragma once

#include <cstddef>
#include <string>

// Synthetic templates with many formulas and large stored reports for them, for the
// control and report-check benchmarks and for repeating their measurements by hand
// (bench/control_workload writes them as files).
//
// The template has `tables` tables of `graphs` value graphs: tables 1 .. tables-1 hold
// `fixedRows` fixed rows each (codes 100, 101, ...), the last table one reference block
// over a list of groups × (1 + leavesPerGroup) positions, the first `fullTotalGroups`
// groups of complete total. The report fills every fixed row and the first
// `reportedGroups` groups with all their leaves, a group's value being the sum of its
// leaves. The formulas: 30 % row formulas over the fixed tables, 10 % over the reference
// block (a third with a branch filter), 40 % graph formulas, 20 % cell formulas (rounding
// and division included); every 50th is written to fail.
namespace ovidat::bench {

struct ControlWorkloadParams {
    int tables = 20;
    int graphs = 10;  // at least 8 (the formulas name graphs up to G10)
    int fixedRows = 500;  // at least 100 (the formulas name rows up to R198)
    int groups = 100;
    int leavesPerGroup = 99;
    int reportedGroups = 7;
    int fullTotalGroups = 5;
    int formulas = 1000;
};

// 102,000 cells: 19 tables × 500 rows × 10 graphs and 7 groups of 100 positions (about 10 MB).
ControlWorkloadParams controlWorkloadSmall();
// 681,000 cells: 19 tables × 3,300 rows × 10 graphs and 54 groups of 100 positions (about 60 MB).
ControlWorkloadParams controlWorkloadLarge();

std::size_t controlWorkloadCells(const ControlWorkloadParams& params);

// The template without formulas, the formula source, and the template text with the
// formulas compiled into it (what `ovidat-cli formula compile --into` writes).
std::string controlTemplateXml(const ControlWorkloadParams& params);
std::string controlFormulaSource(const ControlWorkloadParams& params);
std::string controlTemplateWithFormulas(const ControlWorkloadParams& params);

// The stored report document (UTF-8, one `row` element per line).
std::string controlReportXml(const ControlWorkloadParams& params);

}  // namespace ovidat::bench
