#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/ReportStore.h"
#include "workflow/PendingSubmissions.h"

// Brings the report rows in line with the documents the receiving centre accepted but whose
// rows could not record it (PendingSubmissions): the row gets the identifier, the signed
// document, the sending time and state 3, as a successful submission would have written,
// and the record goes (docs/submission.md).
namespace ovidat::workflow {

enum class ReconciliationOutcome {
    Applied,    // the row now records the document; the record was removed
    Obsolete,   // the row is gone or already records a document; the record was removed
    Changed,    // the report was changed after it was sent (or the record is too old to
                // tell): kept for the administrator
    Locked,     // the row is locked by another session: kept, tried again later
    Failed      // a database error: kept
};

struct ReconciledSubmission {
    PendingSubmission submission;
    ReconciliationOutcome outcome;
};

// Goes through the record once, each document in a write transaction of its own, and
// writes what it did to the error stream. Never raises; an error keeps the record.
std::vector<ReconciledSubmission> ReconcilePendingSubmissions(reports::ReportStore& store,
                                                              PendingSubmissions& pending);

}  // namespace ovidat::workflow
