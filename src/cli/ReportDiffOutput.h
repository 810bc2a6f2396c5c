#pragma once

#include <iosfwd>

#include "reports/ComparisonNames.h"
#include "reports/ReportComparison.h"

namespace ovidat::cli {

// One line per difference: "<what>: <where>: <old> → <new>", or "Различий нет." when the
// versions hold the same.
void WriteComparisonText(std::ostream& out, const reports::ReportComparison& comparison,
                         const reports::ComparisonNames& names);

// The differences as one JSON object: "keys", "comment", "persons" {"removed", "added"},
// "rows" and "cells", every place with its identifiers and its readable name.
void WriteComparisonJson(std::ostream& out, const reports::ReportComparison& comparison,
                         const reports::ComparisonNames& names);

}  // namespace ovidat::cli
