#pragma once

#include <optional>
#include <vector>

#include "workflow/Coordination.h"
#include "reports/ReportStore.h"

namespace ovidat::workflow {

// What the results window shows for the report current in the list: the coordinators
// with their decisions on the version. Needs function 6 for the report's unit and
// template (the refusal is shown); nothing when refused, when no report is current or
// when the query failed (its error shown).
std::optional<std::vector<CoordinationResult>> CoordinationResultsOfCurrentReport(reports::ReportStore& store,
                                                                                  Coordination& coordination);

// The same for a version chosen in the history window (opening the history already
// required function 6): the report's own template and unit and that version's date.
std::optional<std::vector<CoordinationResult>> CoordinationResultsOfVersion(reports::ReportStore& store,
                                                                            Coordination& coordination,
                                                                            const reports::ReportVersionRow& version);

}  // namespace ovidat::workflow
