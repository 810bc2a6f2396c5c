/*
 * Redoes, for each pending record, the row update a submission could not write, each record in its
 * own write transaction under the row lock. reconcileLocked decides from the row as stored now. A
 * missing row, or one already holding an identifier, makes the record obsolete; a changed XML
 * keeps it; otherwise the row gets the record's identifier, signed document, sending time and
 * state 3. Applied and obsolete records are removed from the pending store, and the rest stay for
 * a later pass.
 */
#include "workflow/SubmissionReconciliation.h"

#include <iostream>
#include <optional>

#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::workflow {
namespace {

struct StoredRow {
    std::string TAVRO_GUID;
    std::string XML;
};

std::optional<StoredRow> readRow(db::Transaction& write, const PendingSubmission& submission)
{
    db::Statement query(write,
                        "SELECT R.TAVRO_GUID, R.XML FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI AND R.DATE_RPTI = "
                        ":DATE_VERSION");
    query.setInt64("ID_RPTI", submission.ID_RPTI).setTimestamp("DATE_VERSION", submission.DATE_RPTI);
    auto rows = query.open();
    if (!rows.next()) return std::nullopt;
    // NULL columns read as empty strings, so a NULL TAVRO_GUID counts as not yet recorded.
    return StoredRow{rows.isNull(0U) ? std::string() : rows.text(0U), rows.isNull(1U) ? std::string() : rows.blob(1U)};
}

// The row as a successful submission writes it.
void recordSent(db::Transaction& write, const PendingSubmission& submission)
{
    db::Statement update(write,
                         "UPDATE REPORTS SET XML_TICKET = NULL, TAVRO_GUID = :TAVRO_GUID, XML = :XML, DATE_SEND = "
                         ":DATE_SEND, STATE = 3 WHERE ID_RPTI = :ID_RPTI AND DATE_RPTI = :DATE_VERSION");
    update.setText("TAVRO_GUID", submission.documentId).setBlob("XML", submission.signedDocument);
    update.setTimestamp("DATE_SEND", submission.DATE_SEND);
    update.setInt64("ID_RPTI", submission.ID_RPTI).setTimestamp("DATE_VERSION", submission.DATE_RPTI);
    update.execute();
}

ReconciliationOutcome reconcileLocked(db::Transaction& write, const PendingSubmission& submission)
{
    const std::optional<StoredRow> row = readRow(write, submission);
    // Any identifier at all, even another document's, makes the record obsolete.
    if (!row || !row->TAVRO_GUID.empty()) return ReconciliationOutcome::Obsolete;
    // The digest was taken of the XML read before signing, so it matches only while the row's XML
    // is still that text.
    if (submission.signedDocument.empty() || submission.reportDigest != Sha256Text(row->XML))
        return ReconciliationOutcome::Changed;
    recordSent(write, submission);
    return ReconciliationOutcome::Applied;
}

ReconciliationOutcome reconcileOne(reports::ReportStore& store, const PendingSubmission& submission)
{
    auto& write = store.context().WriteTransaction;
    try {
        write.start();
        // A lock held elsewhere ends the transaction without writing, and the record stays.
        if (!store.LockReport(false, submission.DATE_RPTI, submission.ID_RPTI)) {
            store.rollbackWrite();
            return ReconciliationOutcome::Locked;
        }
        const ReconciliationOutcome outcome = reconcileLocked(write, submission);
        // Committed for every outcome, though only Applied has written anything.
        store.commitWrite();
        return outcome;
    } catch (const std::exception& error) {
        store.rollbackWrite();
        std::cerr << "ovidat: the pending submission " << submission.documentId << " was not applied: " << error.what()
                  << std::endl;
        return ReconciliationOutcome::Failed;
    }
}

const char* describe(ReconciliationOutcome outcome)
{
    switch (outcome) {
        case ReconciliationOutcome::Applied: return "recorded in the report row";
        case ReconciliationOutcome::Obsolete: return "dropped: the report row is gone or records a document already";
        case ReconciliationOutcome::Changed: return "kept: the report was changed after it was sent";
        case ReconciliationOutcome::Locked: return "kept: the report row is locked";
        case ReconciliationOutcome::Failed: return "kept: a database error";
    }
    return "";
}

}  // namespace

std::vector<ReconciledSubmission> ReconcilePendingSubmissions(reports::ReportStore& store, PendingSubmissions& pending)
{
    std::vector<ReconciledSubmission> done;
    // Without a connection nothing is tried and the returned list is empty.
    if (!store.context().connected()) return done;
    for (const PendingSubmission& submission : pending.list()) {
        const ReconciliationOutcome outcome = reconcileOne(store, submission);
        std::cerr << "ovidat: pending submission " << submission.documentId << " (report " << submission.ID_RPTI
                  << " version " << TimestampText(submission.DATE_RPTI) << "): " << describe(outcome) << std::endl;
        if (outcome == ReconciliationOutcome::Applied || outcome == ReconciliationOutcome::Obsolete) {
            try {
                // If removal fails after Applied, the next pass finds the row's identifier and
                // drops the record as Obsolete.
                pending.remove(submission.documentId);
            } catch (const std::exception& error) {
                std::cerr << "ovidat: the pending submission record was not rewritten: " << error.what() << std::endl;
            }
        }
        done.push_back({submission, outcome});
    }
    return done;
}

}  // namespace ovidat::workflow
