/*
 * Helpers shared by the printing tests. They read fixture texts from the "printing" test-data
 * folder and patch them by plain string replacement. They also load a PrintedCopy from a template
 * and a report text and look up sheets and cells in the workbook it builds.
 */
#pragma once

#include <string>

#include "TempDir.h"
#include "printing/PrintedCopy.h"

namespace ovidat::printing::test {

inline std::string fixture(const std::string& name)
{
    return ovidat::test::readFile(ovidat::test::testDataFolder() / "printing" / name);
}

// The fixture text with every occurrence of `from` replaced by `to`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a `to` that contains `from` is not matched
    // again. reportWithFreeRows relies on this, because its replacements end with the tag they
    // replace.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The fixture report with `count` more free rows in the free block of table 1.
inline std::string reportWithFreeRows(int count)
{
    // Each free row is paired with one cell through a shared ID_ROWRPT. For example, count = 2
    // gives IDs 20000 and 20001, NUMBER_ROW 3 and 4, and cell values 1 and 2.
    std::string rows;
    std::string cells;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(20000 + i);
        rows += "<row ID_ROWRPT=\"" + id + "\" ID_DTABLE=\"7201\" VALUE_FREE_ROW=\"Строка " + std::to_string(i + 1) +
                "\" NUMBER_ROW=\"" + std::to_string(i + 3) + "\" ID_DROW=\"7403\" TYPE_ROW=\"2\"/>";
        cells += "<row ID_ROWRPT=\"" + id + "\" ID_DGP=\"7302\" ID_UOM=\"-1\" VALUE_GCELL=\"" + std::to_string(i + 1) + "\"/>";
    }
    std::string report = replaced(fixture("report.xml"), "</ROW_REPORT>", rows + "</ROW_REPORT>");
    return replaced(report, "</GRAPH_CELL>", cells + "</GRAPH_CELL>");
}

// The parameters take the template first, but LoadReport takes the report text first and then the
// template.
inline PrintedCopy loadedCopy(const std::string& templateText, const std::string& reportText,
                              TRespChars chars = TRespChars::forReport(), TdmSettings settings = TdmSettings::builtIn())
{
    // The settings are moved into the copy, so each call needs its own TdmSettings value.
    PrintedCopy copy(std::move(settings));
    copy.LoadReport(reportText, templateText, chars);
    return copy;
}

// The text of a sheet's cell ("" when there is none).
inline std::string cellText(const Sheet& sheet, int row, int col)
{
    const auto found = sheet.cells.find({row, col});
    return found == sheet.cells.end() ? std::string() : found->second.text;
}

inline const Sheet* sheetNamed(const TSpreadSheetReport& book, const std::string& name)
{
    // The first sheet with the name wins, and nullptr means no sheet has it.
    for (const Sheet& sheet : book.sheets)
        if (sheet.name == name) return &sheet;
    return nullptr;
}

}  // namespace ovidat::printing::test
