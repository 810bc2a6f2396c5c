#pragma once

#include "workflow/ReportStates.h"

namespace ovidat::workflow {

// The checks a report passes before its state advances: its detailing position and its
// reference rows still fit the stored template (raising TemplateChangedError when not),
// then the mandatory control over the stored version (CheckMandatoryControl; STATUS is read
// and written under the version's lock in the running write transaction).
ReportChecks MakeReportChecks(reports::ReportStore& store);

}  // namespace ovidat::workflow
