#pragma once

#include "reports/ReportDocument.h"
#include "reports/RowsTable.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::reports {

// The rows of a document as ReportDatasets::LoadReportDataSetsFromXML reads them, for
// checks that read the rows only. Raises the same ReportFormatError as that load (a value
// out of its field's range, then a cell given twice) without building the cell table.
RowsTable ReadReportRowsChecked(const ReportDocument& document, const templates::TemplateDatasets& templateData);

}  // namespace ovidat::reports
