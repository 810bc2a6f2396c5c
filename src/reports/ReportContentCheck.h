#pragma once

#include <string>
#include <vector>

#include "reports/ReportDocument.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::reports {

// Most findings CheckReportContent lists; one more line then gives the number left out.
inline constexpr std::size_t kMaxContentFindings = 50;

// What a report document's rows and cells hold that its template or the report itself
// does not know, one message per finding, rows first: a row whose TYPE_ROW is of no
// known kind (1 to 5), a cell whose ID_ROWRPT is no row of the report or whose ID_DGP is
// no graph of the template, a cell whose VALUE_GCELL is not a number. Empty when the
// content fits. (A row of a template row that no longer exists is loaded without the
// template's fields and is not a finding.)
std::vector<std::string> CheckReportContent(const ReportDocument& document, const templates::TemplateDatasets& data);

}  // namespace ovidat::reports
