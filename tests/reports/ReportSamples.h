#pragma once

#include <string>

#include "TempDir.h"
#include "reports/ReportDatasets.h"
#include "reports/ReportDocument.h"
#include "templates/TemplateDocument.h"

namespace ovidat::reports::test {

inline std::filesystem::path reportData(const std::string& name)
{
    return ovidat::test::testDataFolder() / "reports" / name;
}

inline std::string reportText(const std::string& name)
{
    return ovidat::test::readFile(reportData(name));
}

// The sample form template of the report tests (tests/data/reports/template.xml).
inline templates::TemplateDocument sampleTemplate()
{
    return templates::TemplateDocument::load(reportData("template.xml"));
}

// Datasets read from a stored report text over a template.
inline ReportDatasets loadDatasets(const std::string& text, const templates::TemplateDocument& templateDocument)
{
    ReportDocument document = ReportDocument::parse(text);
    ReportDatasets datasets;
    datasets.LoadReportDataSetsFromXML(document, *templateDocument.datasets());
    return datasets;
}

// A row for tests, with the fields the writer and the index look at.
inline ReportRow makeRow(std::int64_t idRowRpt, std::int64_t idDtable, std::int64_t idDrow, std::int16_t typeRow)
{
    ReportRow row;
    row.ID_ROWRPT = idRowRpt;
    row.ID_DTABLE = idDtable;
    row.ID_DROW = idDrow;
    row.TYPE_ROW = typeRow;
    return row;
}

}  // namespace ovidat::reports::test
